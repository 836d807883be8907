#pragma once
// Rows of a metadata packet as the loaders read them. The dataset layer is
// adapted to this interface; tests fill a VectorRowSource by hand.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <initializer_list>
#include <vector>

namespace qv {

class RowSource
{
public:
    virtual ~RowSource() = default;
    virtual int rowCount() const = 0;
    // Case-insensitive, -1 if none.
    virtual int fieldIndex(QStringView name) const = 0;
    // A null QVariant for SQL NULL.
    virtual QVariant value(int row, int field) const = 0;
};

// Rows held in memory; every row has one value per field name.
class VectorRowSource : public RowSource
{
public:
    VectorRowSource() = default;
    VectorRowSource(QStringList fields, QList<QVariantList> rows = {});

    void addRow(QVariantList row) { m_rows.append(std::move(row)); }

    int rowCount() const override { return int(m_rows.size()); }
    int fieldIndex(QStringView name) const override;
    QVariant value(int row, int field) const override;

private:
    QStringList m_fields;
    QList<QVariantList> m_rows;
};

// The columns a loader reads, resolved once by name. A packet without one of
// them cannot be read: resolve() fails naming the first missing column.
class RowColumns
{
public:
    bool resolve(const RowSource &src, std::initializer_list<const char *> names, QString &error);
    int operator[](std::size_t i) const { return m_index[i]; }
    const std::vector<int> &indexes() const { return m_index; }

private:
    std::vector<int> m_index;
};

// Field readers with the conversions the metadata expects. A null value reads
// as 0 or an empty text.
QString rowText(const RowSource &src, int row, int field);
// The text cut to the 255 characters a metadata text field holds.
QString rowShortText(const RowSource &src, int row, int field);
// Integers; a floating-point value is rounded to the nearest (even on a tie).
qint64 rowInt(const RowSource &src, int row, int field);
// The first character upper-cased or as it stands; a null QChar when the
// value is null or empty.
QChar rowChar(const RowSource &src, int row, int field, bool upper);

constexpr int kMetaTextSize = 255;

} // namespace qv
