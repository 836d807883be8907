#pragma once
// The splash window of the start-up: a plain window with a progress bar, or a
// picture cut to its shape that rises from the bottom as the loading goes on.

#include <QImage>
#include <QWidget>

class QLabel;
class QProgressBar;

class TfLoader : public QWidget
{
    Q_OBJECT
public:
    explicit TfLoader(QWidget *parent = nullptr);

    // The window takes the picture's size and shape: every pixel of the
    // bottom-left pixel's colour is cut out. False (the plain splash stays)
    // when the file is no picture.
    bool LoadPicture(const QString &fileName);
    // 0..100
    void SetProgress(int value);
    int Progress() const { return m_progress; }

    // The rows of the picture painted at this progress: from the top of the
    // returned rectangle to the bottom of the picture.
    static QRect VisiblePart(const QSize &picture, int progress);

    QLabel *lblLoading = nullptr;
    QProgressBar *pbMain = nullptr;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture;
    int m_progress = 0;
};
