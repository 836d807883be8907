#pragma once
// One data packet held by a folder in two forms: the packet text and a client
// dataset opened from it. Whichever was written last is authoritative: a
// buffer whose text is empty while its dataset is open hands out the
// dataset's packet; otherwise the dataset is (re)opened from the text.

#include "qv/clientdataset.h"

#include <QByteArray>
#include <QString>

class TFolder;

// The expanded form of a buffer: a client dataset with nothing of its own.
class TExpandedCDS : public qv::ClientDataSet
{
};

class TDataBuffer
{
public:
    enum Kind { BeforeEmpty, BeforeNotEmpty, AfterEmpty, AfterNotEmpty };

    explicit TDataBuffer(TFolder *owner = nullptr) : m_owner(owner) {}
    TDataBuffer(const TDataBuffer &) = delete;
    TDataBuffer &operator=(const TDataBuffer &) = delete;

    // The packet text; valid until the next change of this buffer or the next
    // GetText. Never null.
    const char *GetText();
    QByteArray Text();
    // Replaces the text (null: empty) and closes the dataset, telling the
    // owning folder before and after.
    void SetText(const char *text);
    void SetText(const QByteArray &text);
    bool HasData() const { return !m_text.isEmpty() || m_cds.isActive(); }
    // Records of the packet; -1 without data or when the text cannot be opened.
    int Count();
    // The named field of the current record as plain text; empty without data
    // or without such a field.
    QString FieldText(const QString &name);
    // The same field's plain text, typed value and type; without data or such a
    // field the text is empty and the value Null (typed as a text).
    void FieldValue(const QString &name, QString *text, QVariant *value, qv::FieldType *type);
    // The dataset, opened from the text when it is not open; nullptr when that
    // fails or there is no data.
    TExpandedCDS *DataSet();
    // The dataset holds the data from now on: the text is emptied without a
    // notification (merges edit the dataset in place).
    void DetachText()
    {
        m_text.clear();
        m_rebuilt.clear();
    }
    // Opens the dataset from packet (the text is emptied), without a notification.
    bool TakePacket(const QByteArray &packet);
    // Bytes the data takes: the text's, or the open dataset's.
    std::size_t Size() const;
    // Lets the data go without a notification: what depends on it (the
    // selection, the children's lists) stays as it was.
    void Unload();
    void Assign(TDataBuffer &other) { SetText(other.Text()); }

private:
    bool open();

    TFolder *m_owner;
    QByteArray m_text;
    QByteArray m_rebuilt; // the dataset's packet handed out by GetText
    TExpandedCDS m_cds;
};
