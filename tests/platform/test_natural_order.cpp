/*
 * Checks that sortNaturally orders runs of digits by their value instead of character by
 * character, and that files::directoryContents returns a folder's names in that order.
 */
#include "platform/FileServices.h"
#include "platform/NaturalOrder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST(NaturalOrder, SortsNamesAsPeopleExpect) {
    // Leading zeros add nothing to the value: x01, x2, x003 sort as 1, 2, 3. The 20-digit number
    // is past 64 bits, so the values cannot be compared through a 64-bit integer.
    const struct {
        QStringList in, sorted;
    } cases[] = {
        {{"img10.jpg", "img2.jpg", "img1.jpg"}, {"img1.jpg", "img2.jpg", "img10.jpg"}},
        {{"b.png", "A.png", "a.png", "B.png"}, {"A.png", "a.png", "B.png", "b.png"}},
        {{"x010.jpg", "x9.jpg", "x0010b.jpg"}, {"x9.jpg", "x010.jpg", "x0010b.jpg"}},
        {{"x2", "x01", "x003"}, {"x01", "x2", "x003"}},
        {{"photo 2 (1).jpg", "photo 2.jpg", "photo 12.jpg"}, {"photo 2 (1).jpg", "photo 2.jpg", "photo 12.jpg"}},
        {{"99999999999999999999.png", "100000000000000000000.png"}, {"99999999999999999999.png", "100000000000000000000.png"}},
        {{"é.png", "e.png", ".hidden.jpg"}, {".hidden.jpg", "e.png", "é.png"}},
    };
    for (const auto& c : cases) {
        QStringList names = c.in;
        sortNaturally(names);
        EXPECT_EQ(names, c.sorted);
    }
}

TEST(NaturalOrder, FolderListingsComeSorted) {
    TempFolder temp;
    // The hidden .x is listed too.
    for (const char* name : {"p10.jpg", "p9.jpg", "P1.jpg", ".x"}) temp.write(name, "x");
    EXPECT_EQ(files::directoryContents(temp.path()), QStringList({".x", "P1.jpg", "p9.jpg", "p10.jpg"}));
}
