/*
 * Drives ObjectsContext by hand and compares the exact PDF bytes it writes to a memory stream. The
 * tests cover dictionaries, streams with direct and indirect lengths, the cross-reference table
 * and the registry of object numbers behind it. Objects are opened, filled and closed in order,
 * and each one opened takes the next number, starting at 1, so offsets and references in the
 * expected text can be worked out by hand.
 */
#include "engine/ObjectsContext.h"
#include "engine/OutputStringBufferStream.h"

#include <gtest/gtest.h>

#include <zlib.h>

using namespace kestrel;

namespace {

class ObjectsContextTest : public ::testing::Test {
protected:
    ObjectsContextTest() { objects.SetOutputStream(&output); }
    std::string Bytes() const { return output.Bytes(); }

    // Declared before objects so that it is destroyed after it, as objects has been given its
    // address.
    OutputStringBufferStream output;
    ObjectsContext objects;
};

// Holds at most 65536 plain bytes; longer data makes uncompress fail. The marker text keeps a
// failure apart from data that inflates to nothing.
std::string Inflate(const std::string& compressed) {
    std::string plain(1 << 16, '\0');
    uLongf size = plain.size();
    if (uncompress(reinterpret_cast<Bytef*>(plain.data()), &size,
                   reinterpret_cast<const Bytef*>(compressed.data()), compressed.size()) != Z_OK)
        return "<not zlib>";
    plain.resize(size);
    return plain;
}

} // namespace

TEST_F(ObjectsContextTest, NestedDictionariesAreIndentedWithTabsAndEndInCrLf) {
    const ObjectId id = objects.OpenIndirectObject();
    DictionaryContext* outer = objects.OpenDictionary();
    outer->WriteKey("Type");
    outer->PutNameValue("Example");
    outer->WriteKey("Inner");
    DictionaryContext* inner = objects.OpenDictionary();
    inner->WriteKey("N");
    inner->PutIntegerValue(3);
    inner->WriteKey("Box");
    inner->PutRectangleValue(0, 0, 595.5, 842);
    ASSERT_EQ(objects.EndDictionary(inner), Status::Success);
    ASSERT_EQ(objects.EndDictionary(outer), Status::Success);
    objects.CloseIndirectObject();
    EXPECT_EQ(id, 1u);
    // Each level adds one tab: the inner keys have two, the inner closing brackets one and the
    // outer brackets none.
    EXPECT_EQ(Bytes(),
              "1 0 obj\r\n<<\r\n\t/Type /Example\r\n\t/Inner <<\r\n\t\t/N 3\r\n\t\t/Box [ 0 0 595.5 842 ]\r\n"
              "\t>>\r\n>>\r\nendobj\r\n");
}

TEST_F(ObjectsContextTest, DuplicateKeysAreRefusedAndWriteNothing) {
    DictionaryContext* dictionary = objects.OpenDictionary();
    ASSERT_EQ(dictionary->WriteKey("A"), Status::Success);
    dictionary->PutIntegerValue(1);
    const size_t before = Bytes().size();
    // The refused key leaves no bytes behind, so the dictionary stays well formed as long as the
    // caller writes no value for it.
    EXPECT_EQ(dictionary->WriteKey("A"), Status::Failure);
    EXPECT_EQ(Bytes().size(), before);
}

TEST_F(ObjectsContextTest, EndingAnOuterDictionaryWhileAnInnerIsOpenFailsAndLeavesBothOpen) {
    DictionaryContext* outer = objects.OpenDictionary();
    outer->WriteKey("Inner");
    DictionaryContext* inner = objects.OpenDictionary();
    // Dictionaries must end in reverse order of opening. The refused call changes nothing, so the
    // count stays 2 and both can still be ended properly.
    EXPECT_EQ(objects.EndDictionary(outer), Status::Failure);
    EXPECT_EQ(objects.OpenDictionaryCount(), 2u);
    EXPECT_EQ(objects.EndDictionary(inner), Status::Success);
    EXPECT_EQ(objects.EndDictionary(outer), Status::Success);
    EXPECT_EQ(objects.EndDictionary(outer), Status::Failure); // underflow
}

TEST_F(ObjectsContextTest, EmptyCompressedStreamIsAValidZlibStreamWithFilterBeforeLength) {
    objects.OpenIndirectObject();
    auto stream = objects.OpenStream();
    // CloseStream also ends the indirect object and then writes the length object, so no
    // CloseIndirectObject follows.
    ASSERT_EQ(objects.CloseStream(*stream), Status::Success);
    // A zlib stream has a header and a checksum even when it carries no data.
    EXPECT_GT(stream->Length(), 0);
    const std::string bytes = Bytes();
    EXPECT_LT(bytes.find("/Filter /FlateDecode"), bytes.find("/Length 2 0 R"));
    // "stream" and its CR LF take 8 bytes. The first match is the opening keyword, because
    // "endstream" comes after the data.
    const size_t start = bytes.find("stream\r\n") + 8;
    const std::string data = bytes.substr(start, static_cast<size_t>(stream->Length()));
    EXPECT_EQ(Inflate(data), "");
    // The length went into the dictionary as "2 0 R", and object 2 supplies the number once the
    // compressed size is known.
    EXPECT_NE(bytes.find("endstream\r\nendobj\r\n2 0 obj\r\n" + std::to_string(stream->Length()) +
                         "\r\nendobj\r\n"),
              std::string::npos);
}

TEST_F(ObjectsContextTest, UncompressedStreamWithDirectLengthKeepsTheBytesAsTheyAre) {
    objects.SetCompressStreams(false);
    objects.OpenIndirectObject();
    auto stream = objects.OpenStream(nullptr, true);
    const std::string data = "q\r\nQ\r\n";
    stream->Stream()->Write(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    ASSERT_EQ(objects.CloseStream(*stream), Status::Success);
    // OpenStream is not told the length, so the 6 ahead of the data is known only at closing. The
    // line break before endstream is not counted in it.
    EXPECT_EQ(Bytes(),
              "1 0 obj\r\n<<\r\n\t/Length 6\r\n>>\r\nstream\r\nq\r\nQ\r\n\r\nendstream\r\nendobj\r\n");
}

TEST_F(ObjectsContextTest, CompressedStreamRoundTripsThroughZlib) {
    objects.OpenIndirectObject();
    auto stream = objects.OpenStream();
    std::string data;
    // 5000 lines of 19 bytes make 95000 bytes, more than Inflate can hold, so this test unpacks
    // into a buffer of its own.
    for (int i = 0; i < 5000; ++i)
        data += "0 0 m 100 100 l S\r\n";
    stream->Stream()->Write(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    objects.CloseStream(*stream);
    const std::string bytes = Bytes();
    const size_t start = bytes.find("stream\r\n") + 8;
    EXPECT_LT(stream->Length(), static_cast<int64_t>(data.size()) / 10);
    std::string plain(data.size() + 16, '\0');
    uLongf size = plain.size();
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(plain.data()), &size,
                         reinterpret_cast<const Bytef*>(bytes.data() + start),
                         static_cast<uLong>(stream->Length())),
              Z_OK);
    plain.resize(size);
    EXPECT_EQ(plain, data);
}

TEST_F(ObjectsContextTest, CrossReferenceTableHasTwentyByteEntries) {
    objects.Writer().WriteRaw("%PDF-1.5\r\n");
    objects.OpenIndirectObject();
    objects.Writer().PutNull(TokenEnd::NewLine);
    objects.CloseIndirectObject();
    objects.OpenIndirectObject();
    objects.Writer().PutNull(TokenEnd::NewLine);
    objects.CloseIndirectObject();
    int64_t position = 0;
    const size_t before = Bytes().size();
    ASSERT_EQ(objects.WriteXrefTable(position), Status::Success);
    // The position returned is where the table itself begins, not where it ends.
    EXPECT_EQ(position, static_cast<int64_t>(before));
    // The header takes 10 bytes, so object 1 starts at 10. It takes 9 + 6 + 8 = 23 bytes, which
    // puts object 2 at 33. The count of 3 includes the free entry 0. Each entry is 10 + 1 + 5 + 1
    // + 1 characters and CR LF, 20 bytes in all.
    EXPECT_EQ(Bytes().substr(before), "xref\r\n0 3\r\n0000000000 65535 f\r\n0000000010 00000 n\r\n"
                                      "0000000033 00000 n\r\n");
}

TEST_F(ObjectsContextTest, AnObjectNumberTakenButNeverWrittenFailsTheTable) {
    objects.NewObjectId();
    int64_t position = 0;
    // The number was handed out but has no offset, so there is nothing valid to put in its entry.
    EXPECT_EQ(objects.WriteXrefTable(position), Status::Failure);
}

TEST_F(ObjectsContextTest, DeletedObjectsChainTheFreeList) {
    objects.NewObjectId();
    objects.OpenIndirectObject();
    objects.CloseIndirectObject();
    // Object 1 was never written either, but deleting it makes its entry a free one, so the table
    // can be built.
    ASSERT_EQ(objects.Registry().DeleteObject(1), Status::Success);
    int64_t position = 0;
    const size_t before = Bytes().size();
    ASSERT_EQ(objects.WriteXrefTable(position), Status::Success);
    // Entry 0 points to the free object 1, which points back to 0 to end the chain and carries
    // generation 1.
    EXPECT_NE(Bytes().find("0000000001 65535 f\r\n0000000000 00001 f\r\n", before), std::string::npos);
}

TEST_F(ObjectsContextTest, RegistryRefusesRewritesAndUnknownObjects) {
    const ObjectId id = objects.OpenIndirectObject();
    objects.CloseIndirectObject();
    // Opening the object already recorded its offset, and a second one is refused.
    EXPECT_EQ(objects.Registry().MarkObjectAsWritten(id, 100), Status::Failure);
    EXPECT_EQ(objects.Registry().MarkObjectAsWritten(99, 100), Status::Failure);
    const ObjectId far = objects.NewObjectId();
    // The offset has 11 digits, and a table entry has room for 10.
    EXPECT_EQ(objects.Registry().MarkObjectAsWritten(far, 10000000000LL), Status::Failure);
}

TEST(SubsetPrefix, CountsLikeAnOdometerAndStopsAtTheEnd) {
    ObjectsContext objects;
    EXPECT_EQ(objects.NextSubsetPrefix(), "AAAAAB");
    // AAAAAB plus 24 steps reaches AAAAAZ, so the next call must carry into the fifth letter.
    for (int i = 0; i < 24; ++i)
        objects.NextSubsetPrefix();
    EXPECT_EQ(objects.NextSubsetPrefix(), "AAAABA");
    UppercaseSequence nearTheEnd("ZZZZZY");
    EXPECT_EQ(nearTheEnd.GetNextValue(), "ZZZZZZ");
    // The last value is repeated instead of wrapping round to AAAAAA.
    EXPECT_EQ(nearTheEnd.GetNextValue(), "ZZZZZZ");
    objects.ResetForNewDocument();
    EXPECT_EQ(objects.NextSubsetPrefix(), "AAAAAB");
}

TEST_F(ObjectsContextTest, RawStreamOfKnownLengthNeedsNoLengthObject) {
    objects.OpenIndirectObject();
    auto stream = objects.OpenRawStream(nullptr, 4);
    stream->Stream()->Write(reinterpret_cast<const uint8_t*>("\xFF\xD8\xFF\xD9"), 4);
    ASSERT_EQ(objects.CloseStream(*stream), Status::Success);
    EXPECT_EQ(Bytes(),
              "1 0 obj\r\n<<\r\n\t/Length 4\r\n>>\r\nstream\r\n\xFF\xD8\xFF\xD9\r\nendstream\r\nendobj\r\n");
    // The count includes entry 0, so 2 means the stream is the only object; a separate length
    // object would make it 3.
    EXPECT_EQ(objects.Registry().Count(), 2u);
    objects.OpenIndirectObject();
    auto wrong = objects.OpenRawStream(nullptr, 10);
    wrong->Stream()->Write(reinterpret_cast<const uint8_t*>("abc"), 3);
    EXPECT_EQ(objects.CloseStream(*wrong), Status::Failure); // a declared length that does not hold
}
