/*
 * A start-up splash widget that shows either a label with a progress bar or, after LoadPicture, a
 * shaped image. In picture mode, the visible part of the image grows upward from the bottom as
 * SetProgress raises the value. paintEvent uses VisiblePart to choose which rows to draw.
 */
#include "floader.h"

#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>
#include <cmath>

TfLoader::TfLoader(QWidget *parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("fLoader"));
    setFixedSize(280, 89);
    lblLoading = new QLabel(QStringLiteral("Загрузка приложения ..."), this);
    QFont font(QStringLiteral("Times New Roman"));
    font.setBold(true);
    font.setItalic(true);
    font.setPointSize(14);
    lblLoading->setFont(font);
    lblLoading->setStyleSheet(QStringLiteral("color: navy;"));
    lblLoading->setAlignment(Qt::AlignCenter);
    pbMain = new QProgressBar(this);
    pbMain->setObjectName(QStringLiteral("pbMain"));
    pbMain->setRange(0, 100);
    pbMain->setTextVisible(false);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblLoading);
    layout->addWidget(pbMain);
}

bool TfLoader::LoadPicture(const QString &fileName)
{
    if (fileName.isEmpty())
        return false;
    QImage picture(fileName);
    if (picture.isNull())
        return false;
    // Converted to RGB32 so every pixel compares as one 32-bit value against the key.
    picture = picture.convertToFormat(QImage::Format_RGB32);
    // The key colour is taken from the bottom-left pixel.
    const QRgb key = picture.pixel(0, picture.height() - 1);
    // The shape: every run of pixels of another colour, row by row.
    QRegion shape;
    // In each row, key-coloured pixels are skipped and each following run of other colours becomes
    // a 1-pixel-high rectangle; for a row K A A K B, the runs are x 1–2 and x 4.
    for (int y = 0; y < picture.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        int x = 0;
        while (x < picture.width()) {
            while (x < picture.width() && line[x] == key)
                ++x;
            const int start = x;
            while (x < picture.width() && line[x] != key)
                ++x;
            if (x > start)
                shape += QRect(start, y, x - start, 1);
        }
    }
    m_picture = picture;
    setFixedSize(picture.size());
    // The mask clips the window to the collected runs, so key-coloured areas are see-through.
    setMask(shape);
    // The picture replaces the label and bar, which would otherwise be drawn over it.
    lblLoading->hide();
    pbMain->hide();
    return true;
}

QRect TfLoader::VisiblePart(const QSize &picture, int progress)
{
    const int h = picture.height();
    // For a height of 200 at progress 25, 50 rows show: top 150, height 50. Progress 0 gives an
    // empty rectangle and 100 gives the whole picture.
    const int top = h - int(std::lround(h / 100.0 * progress));
    return QRect(0, top, picture.width(), h - top);
}

void TfLoader::SetProgress(int value)
{
    // Values outside 0..100 are clamped; repaint paints at once instead of waiting for the event
    // loop.
    m_progress = qBound(0, value, 100);
    pbMain->setValue(m_progress);
    repaint();
}

void TfLoader::paintEvent(QPaintEvent *event)
{
    if (m_picture.isNull()) {
        QWidget::paintEvent(event);
        return;
    }
    QPainter p(this);
    const QRect part = VisiblePart(m_picture.size(), m_progress);
    // At progress 0 the part is empty and nothing is drawn.
    if (!part.isEmpty())
        p.drawImage(part.topLeft(), m_picture, part);
}
