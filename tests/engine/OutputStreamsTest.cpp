#include "engine/OutputBufferedStream.h"
#include "engine/OutputFile.h"
#include "engine/OutputFlateEncodeStream.h"
#include "engine/OutputStringBufferStream.h"

#include "PdfCheck.h"
#include "TempFolder.h"

#include <gtest/gtest.h>
#include <zlib.h>

using namespace kestrel;

namespace {

// Counts what reaches it, to see what a buffer lets through.
class CountingStream : public IByteWriterWithPosition {
public:
    size_t Write(const uint8_t*, size_t length) override {
        received += length;
        ++writes;
        return length;
    }
    int64_t Position() const override { return static_cast<int64_t>(received); }
    size_t received = 0;
    int writes = 0;
};

// Keeps what it is given up to a limit, and refuses the rest.
class LimitedStream : public IByteWriterWithPosition {
public:
    explicit LimitedStream(size_t limit) : limit_(limit) {}
    size_t Write(const uint8_t* bytes, size_t length) override {
        // kept never grows past limit_, so the subtraction cannot wrap below zero.
        const size_t taken = std::min(length, limit_ - kept.size());
        kept.append(reinterpret_cast<const char*>(bytes), taken);
        return taken;
    }
    int64_t Position() const override { return static_cast<int64_t>(kept.size()); }
    std::string kept;

private:
    size_t limit_;
};

} // namespace

TEST(OutputFlateEncodeStream, FinishWritesTheWholeStreamOrSaysItCouldNot) {
    std::string data;
    for (size_t i = 0; i < 300000; ++i)
        data += static_cast<char>('a' + (i * i) % 26);
    // Compresses data into a target of the given size and hands back what was kept, even on
    // failure, so the caller can inspect a cut stream.
    auto deflate = [&](size_t limit, std::string& written) {
        LimitedStream target(limit);
        OutputFlateEncodeStream flate;
        flate.Attach(&target, true);
        const bool taken =
            flate.Write(reinterpret_cast<const uint8_t*>(data.data()), data.size()) == data.size();
        // Finish is called even if Write fell short, and both results must be good to count as
        // success.
        const bool finished = flate.Finish();
        written = target.kept;
        return taken && finished;
    };
    std::string whole;
    ASSERT_TRUE(deflate(SIZE_MAX, whole));
    std::string inflated(data.size(), '\0');
    uLongf size = static_cast<uLongf>(inflated.size());
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(inflated.data()), &size,
                         reinterpret_cast<const Bytef*>(whole.data()), static_cast<uLong>(whole.size())),
              Z_OK);
    EXPECT_EQ(inflated, data);
    std::string cut;
    // One byte too little cuts off the end of the checksum, which zlib emits only on finishing, so
    // it falls to Finish to report the loss.
    EXPECT_FALSE(deflate(whole.size() - 1, cut)) << "the trailer did not fit";
    EXPECT_EQ(cut, whole.substr(0, whole.size() - 1));
}

TEST(OutputBufferedStream, LargeWriteGoesThroughInWholeBuffersAndKeepsTheRest) {
    auto target = std::make_unique<CountingStream>();
    // The pointer is taken before ownership moves into the buffered stream and is valid only while
    // that stream lives.
    CountingStream* counter = target.get();
    OutputBufferedStream buffered(std::move(target));
    const std::string data(600000, 'x');
    EXPECT_EQ(buffered.Write(reinterpret_cast<const uint8_t*>(data.data()), data.size()), data.size());
    EXPECT_EQ(counter->received, 524288u);
    // 600000 - 524288 = 75712 bytes wait in the buffer, yet Position counts them as written.
    EXPECT_EQ(buffered.BufferedBytes(), 75712u);
    EXPECT_EQ(buffered.Position(), 600000);
    EXPECT_TRUE(buffered.Flush());
    EXPECT_EQ(counter->received, 600000u);
}

TEST(OutputBufferedStream, SmallWritesWaitInTheBuffer) {
    auto target = std::make_unique<CountingStream>();
    CountingStream* counter = target.get();
    OutputBufferedStream buffered(std::move(target));
    const uint8_t bytes[100] = {};
    for (int i = 0; i < 1000; ++i)
        buffered.Write(bytes, sizeof bytes);
    // All 100000 bytes fit in the buffer, so the target has not been called once.
    EXPECT_EQ(counter->writes, 0);
    EXPECT_EQ(buffered.Position(), 100000);
}

TEST(OutputFile, WritesTheFileAndReportsAFolderThatDoesNotExist) {
    kpdftest::TempFolder folder;
    OutputFile file;
    EXPECT_EQ(file.OpenFile(folder.Path("missing/out.bin"), false), Status::Failure);
    // The same object can be opened again after a failed attempt.
    ASSERT_EQ(file.OpenFile(folder.Path("out.bin"), false), Status::Success);
    file.Stream()->Write(reinterpret_cast<const uint8_t*>("hello"), 5);
    EXPECT_EQ(file.Stream()->Position(), 5);
    EXPECT_EQ(file.Close(), Status::Success);
    // The file is read back only after Close, since written bytes may wait in a buffer until then.
    EXPECT_EQ(kpdftest::ReadFile(folder.Path("out.bin")), "hello");
}
