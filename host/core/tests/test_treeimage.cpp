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
    EXPECT_EQ(qAlpha(image.pixel(0, 2)), 0);
    EXPECT_EQ(qAlpha(image.pixel(2, 0)), 0);
    EXPECT_EQ(image.pixel(1, 1), qRgba(255, 0, 0, 255));
    EXPECT_EQ(image.pixel(3, 0), qRgba(0, 0, 255, 255));

    EXPECT_TRUE(qv::decodeTreeImage(QByteArray("not a picture")).isNull());
    EXPECT_TRUE(qv::decodeTreeImage(QByteArray()).isNull());
}
