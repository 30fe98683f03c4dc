#include "tests/support/testfamilydocument.h"

#include <gtest/gtest.h>

TEST(InverterDocument, NewDocumentStartsWithoutPortAndWritesAutomatically)
{
    lmtest::TestFamilyDocument doc;
    EXPECT_EQ(InverterDocument::StateNew, doc.GetConnectionState());
    EXPECT_FALSE(doc.HasDevicePort());
    EXPECT_TRUE(doc.IsAutoWrite());
}
