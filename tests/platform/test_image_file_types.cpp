#include "platform/ImageFileTypes.h"

#include <gtest/gtest.h>

namespace {

TEST(FileTypes, DefaultListHasLowerAndUpperCaseOfEachType) {
    const QStringList types = defaultImageFileTypes();
    for (const char* type : {"jpg", "jpeg", "jpe", "jfif", "png", "gif", "bmp", "dib", "tif", "tiff", "jp2", "j2k",
                             "jpf", "jpx", "j2c", "webp"}) {
        EXPECT_TRUE(types.contains(type, Qt::CaseSensitive)) << type;
        EXPECT_TRUE(types.contains(QString(type).toUpper(), Qt::CaseSensitive)) << type;
    }
    EXPECT_EQ(types.size(), 32);
}

TEST(FileTypes, MembershipIsExactAndCaseSensitive) {
    EXPECT_TRUE(isImageFileType("png"));
    EXPECT_TRUE(isImageFileType("PNG"));
    for (const char* other : {"Png", "svg", "pdf", ".png", ""}) EXPECT_FALSE(isImageFileType(other)) << other;
}

TEST(FileTypes, ScopedListIsInForceUntilItEnds) {
    {
        const ScopedImageFileTypes outer({"abc"});
        EXPECT_TRUE(isImageFileType("abc"));
        EXPECT_FALSE(isImageFileType("png"));
        {
            const ScopedImageFileTypes inner({"xyz"});
            EXPECT_EQ(imageFileTypes(), QStringList{"xyz"});
        }
        EXPECT_EQ(imageFileTypes(), QStringList{"abc"});
    }
    EXPECT_EQ(imageFileTypes(), defaultImageFileTypes());
}

}  // namespace
