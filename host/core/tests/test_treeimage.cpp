/*
 * Checks qv::decodeTreeImage: the colour of the bottom-left pixel becomes fully transparent
 * wherever it occurs, other colours keep full alpha, bytes that are no picture give a null image,
 * and a picture larger than its slot is scaled down with its proportions kept.
 */
#include "treeimage.h"

#include <QBuffer>

#include <gtest/gtest.h>

TEST(TreeImage, BottomLeftColourBecomesTransparent)
{
    QImage source(4, 3, QImage::Format_RGB32);
    source.fill(Qt::white);
    source.setPixel(1, 1, qRgb(255, 0, 0));
    source.setPixel(3, 0, qRgb(0, 0, 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    ASSERT_TRUE(source.save(&buffer, "BMP"));

    const QImage image = qv::decodeTreeImage(bytes);
    ASSERT_EQ(image.size(), QSize(4, 3));
    // In a 4 x 3 image the bottom-left pixel is (0, 2), so white is the key, and every white
    // pixel, such as (2, 0), is cleared.
    EXPECT_EQ(qAlpha(image.pixel(0, 2)), 0);
    EXPECT_EQ(qAlpha(image.pixel(2, 0)), 0);
    EXPECT_EQ(image.pixel(1, 1), qRgba(255, 0, 0, 255));
    EXPECT_EQ(image.pixel(3, 0), qRgba(0, 0, 255, 255));

    EXPECT_TRUE(qv::decodeTreeImage(QByteArray("not a picture")).isNull());
    EXPECT_TRUE(qv::decodeTreeImage(QByteArray()).isNull());
}

// A 4000 x 2000 picture in a 16-pixel slot is held at 16 x 8, its colours kept.
TEST(TreeImage, LargePictureIsHeldAtTheSizeOfItsSlot)
{
    QImage source(4000, 2000, QImage::Format_RGB32);
    source.fill(qRgb(0, 128, 0));
    source.setPixel(0, 1999, qRgb(255, 255, 255)); // the key colour, one pixel of it
    QByteArray bytes;
    QBuffer buffer(&bytes);
    ASSERT_TRUE(source.save(&buffer, "PNG"));
    const QImage image = qv::decodeTreeImage(bytes);
    EXPECT_EQ(image.size(), QSize(16, 8));
    EXPECT_EQ(image.pixel(8, 4), qRgba(0, 128, 0, 255));
    // The same picture in a 32 x 32 slot is scaled by 32 / 4000, giving 32 x 16.
    EXPECT_EQ(qv::decodeTreeImage(bytes, QSize(32, 32)).size(), QSize(32, 16));
}
