/*
 * Registers one address under two kinds in turn and checks that lookup and removal match on the
 * kind as well as the address.
 */
#include "interface/HandleRegistry.h"

#include <gtest/gtest.h>

using kestrel::HandleKind;
namespace handles = kestrel::handles;

// Memory of a destroyed handle reused for an object of another kind is that kind only.
TEST(HandleRegistry, AnAddressReusedByAnotherKindIsOnlyThatKind) {
    int object = 0, owner = 0;
    // The tests only compare this pointer, so the address of a local is enough for a distinct,
    // non-null writer.
    auto* writer = reinterpret_cast<kestrel::WriterInstance*>(&owner);
    handles::Add(&object, HandleKind::Page, writer);
    EXPECT_EQ(handles::WriterOf(&object, HandleKind::Page), writer);
    EXPECT_FALSE(handles::IsLive(&object, HandleKind::Writer));
    EXPECT_TRUE(handles::Remove(&object, HandleKind::Page));
    // The first removal took the entry away, so a repeat reports false.
    EXPECT_FALSE(handles::Remove(&object, HandleKind::Page));

    handles::Add(&object, HandleKind::Watermark, writer);
    EXPECT_EQ(handles::WriterOf(&object, HandleKind::Page), nullptr);
    EXPECT_FALSE(handles::Remove(&object, HandleKind::Page));
    EXPECT_EQ(handles::WriterOf(&object, HandleKind::Watermark), writer);
    EXPECT_TRUE(handles::Remove(&object, HandleKind::Watermark));
    EXPECT_FALSE(handles::IsLive(&object, HandleKind::Watermark));
}
