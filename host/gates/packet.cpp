// Result sets into data packets, through the client dataset so that every
// packet the host hands out has one format.
#include "gatecore.h"

#include "qv/clientdataset.h"

#include <stdexcept>

namespace qv::gate {

namespace {

// Maps one back-end column to a packet field. For example, a Decimal of precision 12 and scale 2
// becomes BCD with precision 12 and size 2, and one of precision 9 and scale 0 becomes Integer
// (AutoInc for an identity). A precision of 0 or above 18 falls to Float.
Field fieldOf(const Column &c, const QString &name)
{
    Field f;
    f.name = name;
    switch (c.type) {
    case SqlType::Char:
    case SqlType::WChar:
        f.type = FieldType::FixedChar;
        f.size = c.size;
        break;
    case SqlType::VarChar:
        f.type = FieldType::String;
        f.size = c.size;
        break;
    case SqlType::WVarChar:
        f.type = FieldType::WideString;
        f.size = c.size;
        break;
    case SqlType::LongVarChar:
        f.type = FieldType::Memo;
        break;
    case SqlType::Bit:
        f.type = FieldType::Boolean;
        break;
    case SqlType::TinyInt:
        f.type = FieldType::Byte;
        break;
    case SqlType::SmallInt:
        f.type = FieldType::SmallInt;
        break;
    case SqlType::Integer:
        f.type = c.autoIncrement ? FieldType::AutoInc : FieldType::Integer;
        break;
    case SqlType::BigInt:
        f.type = FieldType::LargeInt;
        break;
    case SqlType::Decimal:
        // A whole number that fits 32 bits reads better as an integer field.
        if (c.scale == 0 && c.precision > 0 && c.precision < 10) {
            f.type = c.autoIncrement ? FieldType::AutoInc : FieldType::Integer;
        } else if (c.precision > 0 && c.precision <= 18) {
            f.type = FieldType::BCD;
            f.precision = c.precision;
            f.size = c.scale;
        } else {
            f.type = FieldType::Float;
        }
        break;
    case SqlType::Money:
        f.type = FieldType::Currency;
        break;
    case SqlType::Real:
    case SqlType::Float:
        f.type = FieldType::Float;
        break;
    case SqlType::Date:
        f.type = FieldType::Date;
        break;
    case SqlType::Time:
        f.type = FieldType::Time;
        break;
    case SqlType::DateTime:
        f.type = FieldType::DateTime;
        break;
    case SqlType::Binary:
    case SqlType::VarBinary:
        // Binary data with no known size cannot be a fixed-width Bytes field, so it becomes a
        // Blob.
        f.type = c.size > 0 ? FieldType::Bytes : FieldType::Blob;
        f.size = c.size;
        break;
    case SqlType::LongVarBinary:
        f.type = FieldType::Blob;
        break;
    case SqlType::Guid:
        f.type = FieldType::Guid;
        // 38 characters is the braced GUID text: 32 hex digits, four dashes and two braces.
        f.size = 38;
        break;
    case SqlType::Unknown:
        f.type = FieldType::WideString;
        // A type the back end did not name still reaches the client, as wide text of its size or
        // 255 characters.
        f.size = c.size > 0 ? c.size : 255;
        break;
    }
    // Any text field except Memo that is still without a positive size, such as a Char column
    // reported with size 0, gets 255 characters.
    if (isTextType(f.type) && f.type != FieldType::Memo && f.size <= 0)
        f.size = 255;
    return f;
}

} // namespace

QList<Field> fieldsOf(const std::vector<Column> &columns)
{
    // The back end's names may be empty or repeated, so they are made unique first; the result is
    // indexed in step with columns.
    const QStringList names = uniqueColumnNames(columns);
    QList<Field> fields;
    for (size_t i = 0; i < columns.size(); ++i)
        fields << fieldOf(columns[i], names[qsizetype(i)]);
    return fields;
}

QByteArray packetOf(ResultSet &&set)
{
    // A ready packet is moved out rather than copied. An error, or no packet at all, goes to the
    // const overload, which throws or builds one from the rows.
    if (set.packetError.isEmpty() && !set.packet.isNull())
        return std::move(set.packet);
    return packetOf(static_cast<const ResultSet &>(set));
}

QByteArray packetOf(const ResultSet &set)
{
    // An error recorded while streaming wins, even if rows are present.
    if (!set.packetError.isEmpty())
        throw std::runtime_error(set.packetError.toStdString());
    if (!set.packet.isNull())
        return set.packet;
    QByteArray packet;
    QString error;
    // Only a set with no packet gets here, and its rows are turned into one; a failure throws the
    // client dataset's reason.
    if (!ClientDataSet::packetOfRows(fieldsOf(set.columns), set.rows, &packet, &error))
        throw std::runtime_error(error.toStdString());
    return packet;
}

PacketBuilder::PacketBuilder(const std::vector<Column> &columns, QByteArray storage,
                             std::unique_ptr<ClientDataSet::RowPacketWriter> writer)
    : PacketBuilder(fieldsOf(columns), std::move(storage), std::move(writer))
{
}

PacketBuilder::PacketBuilder(const QList<Field> &fields, QByteArray storage,
                             std::unique_ptr<ClientDataSet::RowPacketWriter> writer)
    : m_writer(writer ? std::move(writer) : std::make_unique<ClientDataSet::RowPacketWriter>())
{
    // The packet may be written over storage reused from an earlier answer. Any error start
    // records in m_error stops every later row.
    m_writer->start(fields, 0, &m_error, std::move(storage));
}

PacketBuilder::~PacketBuilder() = default;

void PacketBuilder::addRow(const QVariant *values, size_t count)
{
    // After the first value that does not fit, the rest need not be written.
    if (m_error.isEmpty())
        m_writer->addRow(values, qsizetype(count), &m_error);
}

void PacketBuilder::addCells(const PacketCell *cells, size_t count)
{
    if (m_error.isEmpty())
        m_writer->addCells(cells, qsizetype(count), &m_error);
}

void PacketBuilder::finishInto(ResultSet &set)
{
    // Rows are cleared in both outcomes, so packetOf later returns the packet or throws
    // packetError and never rebuilds from stale rows.
    set.rows.clear();
    if (m_error.isEmpty())
        set.packet = m_writer->finish();
    else
        set.packetError = m_error;
}

} // namespace qv::gate
