/*
 * Builds the XMP metadata packet as one string, appended from top to bottom. Text fields pass
 * through XmlText for conversion and escaping, and the document identifier passes through Uuid.
 * Optional properties go through AddElement, while the fixed ones are appended directly. Nothing
 * is kept between calls.
 */
#include "engine/XmpPacket.h"

#include "engine/PdfTextString.h"

#include <cstdio>

namespace kestrel {

namespace {

// Conversion to UTF-8 comes first, so the escaping sees single ASCII bytes that can't be part of a
// longer character. The result is meant for element content; inside an attribute, quotes would
// need escaping too.
std::string XmlText(const std::string& pdfText) {
    std::string escaped;
    for (char character : PdfTextStringToUTF8(pdfText)) {
        if (character == '&')
            escaped += "&amp;";
        else if (character == '<')
            escaped += "&lt;";
        else
            escaped += character;
    }
    return escaped;
}

// Formats the raw bytes as they are, without setting UUID version or variant bits; a digest that
// is not 16 bytes long gives an empty string.
std::string Uuid(const std::string& digest) {
    if (digest.size() != 16)
        return {};
    std::string text;
    char hex[3];
    for (size_t i = 0; i < 16; ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give the usual 8-4-4-4-12 digit groups.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        // Without the cast a byte such as 0xE2 could be sign-extended and print more than two
        // digits; hex has room for two and the terminator.
        std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(digest[i]));
        text += hex;
    }
    return text;
}

void AddElement(std::string& packet, const std::string& open, const std::string& value,
                const std::string& close) {
    // An empty value leaves the property out altogether instead of writing an empty element.
    if (!value.empty())
        packet += open + value + close + "\n";
}

} // namespace

std::string BuildXmpPacket(int outputType, const DocumentInformation& information,
                           const std::string& documentId) {
    // Types 1 and 2 select part 1, 3 and 4 part 2; the odd ones are conformance A. Type 3 thus
    // gives part 2, conformance A.
    const int part = outputType <= 2 ? 1 : 2;
    const char* conformance = (outputType == 1 || outputType == 3) ? "A" : "B";
    const std::string uuid = Uuid(documentId);
    std::string packet;
    packet += "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n";
    // This start tag stays open until the next line adds its last attribute and the closing
    // bracket.
    packet += "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"\n";
    packet += " x:xmptk=\"Adobe XMP Core 5.4-c005 78.147326, 2012/08/23-13:03:03\">\n";
    packet += "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n";
    // The start tag runs on through the namespace declarations; a prefix used by a property below
    // has to be declared here.
    packet += "<rdf:Description rdf:about=\"\"\n";
    packet += " xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\"\n";
    packet += " xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n";
    packet += " xmlns:xmpMM=\"http://ns.adobe.com/xap/1.0/mm/\"\n";
    packet += " xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\"\n";
    packet += " xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">\n";
    packet += "<pdfaid:part>" + std::to_string(part) + "</pdfaid:part>\n";
    packet += std::string("<pdfaid:conformance>") + conformance + "</pdfaid:conformance>\n";
    AddElement(packet, "<xmp:ModifyDate>", information.modDate.ToXmpString(), "</xmp:ModifyDate>");
    AddElement(packet, "<xmp:CreateDate>", information.creationDate.ToXmpString(), "</xmp:CreateDate>");
    AddElement(packet, "<xmp:CreatorTool>", XmlText(information.creator), "</xmp:CreatorTool>");
    packet += "<dc:format>application/pdf</dc:format>\n";
    AddElement(packet, "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">", XmlText(information.title),
               "</rdf:li></rdf:Alt></dc:title>");
    AddElement(packet, "<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">",
               XmlText(information.subject), "</rdf:li></rdf:Alt></dc:description>");
    AddElement(packet, "<dc:creator><rdf:Seq><rdf:li>", XmlText(information.author),
               "</rdf:li></rdf:Seq></dc:creator>");
    // Keywords go out twice: here as a single bag item, not split into words, and further down as
    // pdf:Keywords.
    AddElement(packet, "<dc:subject><rdf:Bag><rdf:li>", XmlText(information.keywords),
               "</rdf:li></rdf:Bag></dc:subject>");
    packet += "<xmpMM:DocumentID>uuid:" + uuid + "</xmpMM:DocumentID>\n";
    packet += "<xmpMM:InstanceID>uuid:" + uuid + "</xmpMM:InstanceID>\n";
    const std::string producer = XmlText(information.producer);
    // The fallback name keeps this element from ever being empty, which is why it bypasses
    // AddElement.
    packet += "<pdf:Producer>" + (producer.empty() ? std::string("Tavrix") : producer) + "</pdf:Producer>\n";
    AddElement(packet, "<pdf:Keywords>", XmlText(information.keywords), "</pdf:Keywords>");
    packet += "</rdf:Description>\n";
    packet += "</rdf:RDF>\n";
    packet += "</x:xmpmeta>\n";
    packet += "<?xpacket end=\"w\"?>\n";
    return packet;
}

} // namespace kestrel
