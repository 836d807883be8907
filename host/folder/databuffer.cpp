/*
 * Keeps a folder's packet either as text or as an open dataset and converts between them only when
 * needed. Reads open the dataset from the text when it is not already open. Text requests rebuild
 * the packet from the dataset when the text has been detached. SetText tells the owning folder
 * before and after the change, while DetachText, TakePacket and Unload change the data silently.
 */
#include "databuffer.h"

#include "folder.h"

#include <algorithm>

bool TDataBuffer::open()
{
    // An open dataset wins: it is never reopened from the text while it is active.
    if (m_cds.isActive())
        return true;
    if (m_text.isEmpty())
        return false;
    return m_cds.loadPacket(m_text);
}

const char *TDataBuffer::GetText()
{
    if (m_text.isEmpty() && m_cds.isActive()) {
        // The rebuilt packet is held in m_rebuilt so that the returned pointer stays valid after
        // this call returns.
        m_rebuilt = m_cds.packet();
        return m_rebuilt.constData();
    }
    return m_text.constData();
}

QByteArray TDataBuffer::Text()
{
    if (m_text.isEmpty() && m_cds.isActive())
        return m_cds.packet();
    return m_text;
}

void TDataBuffer::SetText(const char *text)
{
    SetText(text ? QByteArray(text) : QByteArray());
}

void TDataBuffer::SetText(const QByteArray &text)
{
    const bool empty = text.isEmpty();
    // The "before" call comes while the old data is still there; the folder uses BeforeEmpty on
    // its list to clear the selection.
    if (m_owner)
        m_owner->BufferChanged(this, empty ? BeforeEmpty : BeforeNotEmpty);
    m_text = text;
    m_rebuilt.clear();
    // Closing the dataset makes the next read reopen it from the new text.
    if (m_cds.isActive())
        m_cds.close();
    if (m_owner)
        m_owner->BufferChanged(this, empty ? AfterEmpty : AfterNotEmpty);
}

int TDataBuffer::Count()
{
    if (!open())
        return -1;
    return m_cds.recordCount();
}

QString TDataBuffer::FieldText(const QString &name)
{
    if (!open())
        return QString();
    const int field = m_cds.fieldIndex(name);
    if (field < 0)
        return QString();
    return m_cds.text(field);
}

void TDataBuffer::FieldValue(const QString &name, QString *text, QVariant *value, qv::FieldType *type)
{
    text->clear();
    *value = qv::nullVariant();
    *type = qv::FieldType::String;
    if (!open())
        return;
    const int field = m_cds.fieldIndex(name);
    if (field < 0)
        return;
    *text = m_cds.text(field);
    *type = m_cds.field(field).type;
    // A BCD goes on as its exact text, so that no digit is lost on the way.
    if (*type == qv::FieldType::BCD && !m_cds.isNull(field))
        *value = m_cds.decimalText(field);
    else if (!m_cds.isNull(field))
        *value = m_cds.value(field);
}

TExpandedCDS *TDataBuffer::DataSet()
{
    return open() ? &m_cds : nullptr;
}

bool TDataBuffer::TakePacket(const QByteArray &packet)
{
    // The text is emptied first, so if the load fails the buffer holds no data at all.
    DetachText();
    return m_cds.loadPacket(packet);
}

std::size_t TDataBuffer::Size() const
{
    // A dataset opened from a 1 MB text counts as the larger of those 1 MB and the dataset's own
    // memory use.
    return std::max(std::size_t(m_text.size()), m_cds.isActive() ? m_cds.memoryUsage() : 0);
}

void TDataBuffer::Unload()
{
    m_text = QByteArray();
    m_rebuilt = QByteArray();
    if (m_cds.isActive())
        m_cds.close();
}
