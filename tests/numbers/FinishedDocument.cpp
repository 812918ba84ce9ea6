/*
 * Finishes a writer in memory, keeps the bytes, writes them to a temporary file for outside tools
 * and parses them into objects to inspect.
 */
#include "FinishedDocument.h"

#include "../api/WriterHarness.h"
#include "PdfCheck.h"

#include <gtest/gtest.h>

// Members initialise in declaration order, so folder exists before path asks it for a name.
FinishedDocument::FinishedDocument(PdfWriter* writer)
    : bytes(FinishInMemory(writer)), path(folder.Path("document.pdf")) {
    ReleasePdf(writer);
    kpdftest::WriteFile(path, bytes);
    objects = std::make_unique<QpdfObjects>(bytes);
}

const Json::Value& FinishedDocument::FirstPage() const {
    // Goes down through first kids until a node is no longer /Pages, so nested page trees work.
    const Json::Value* node = &objects->Object(objects->Root()["/Pages"].asString());
    while ((*node)["/Type"].asString() == "/Pages")
        node = &objects->Object((*node)["/Kids"][0].asString());
    return *node;
}

std::vector<double> FinishedDocument::Numbers(const Json::Value& array) {
    std::vector<double> numbers;
    for (const Json::Value& number : array)
        numbers.push_back(number.asDouble());
    return numbers;
}

PdfWriter* NewWriter(const char* config) {
    int code = -1;
    PdfWriter* writer = PDFInitFromJsonString(config, RecordHostMessage, &code);
    EXPECT_EQ(code, PDF_OK);
    return writer;
}
