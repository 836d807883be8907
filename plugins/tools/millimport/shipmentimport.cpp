#include "shipmentimport.h"

#include "db_utils.h"

#include <QRegularExpression>
#include <QSet>

namespace qv::millimport {

QStringList monthNames()
{
    return {QStringLiteral("01 - январь"),  QStringLiteral("02 - февраль"), QStringLiteral("03 - март"),
            QStringLiteral("04 - апрель"),  QStringLiteral("05 - май"),     QStringLiteral("06 - июнь"),
            QStringLiteral("07 - июль"),    QStringLiteral("08 - август"),  QStringLiteral("09 - сентябрь"),
            QStringLiteral("10 - октябрь"), QStringLiteral("11 - ноябрь"),  QStringLiteral("12 - декабрь")};
}

namespace {

using qv::xls::Cell;
using qv::xls::CellType;

QString numberText(double n)
{
    return QString::number(n, 'g', 15);
}

QString dateText(const QDateTime &dt)
{
    if (dt.time() == QTime(0, 0))
        return dt.date().toString(QStringLiteral("dd.MM.yyyy"));
    return dt.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

QString cellAsText(const Cell &c)
{
    switch (c.type) {
    case CellType::Text:
        return c.text;
    case CellType::Number:
        return numberText(c.number);
    case CellType::Date:
        return dateText(c.date);
    default:
        return QString();
    }
}

bool requireField(const qv::ClientDataSet &row, const char *name, int *index, QString *error)
{
    *index = row.fieldIndex(QString::fromLatin1(name));
    if (*index >= 0)
        return true;
    if (error)
        *error = QStringLiteral("На листе нет столбца \"%1\".").arg(QLatin1String(name));
    return false;
}

} // namespace

bool sheetToDataSet(const qv::xls::Sheet &sheet, qv::ClientDataSet &out, QString *error)
{
    out.close();
    const int width = sheet.columnCount;
    QList<qv::Field> fields;
    QSet<QString> taken;
    for (int c = 0; c < width; ++c) {
        QString name;
        if (!sheet.rows.isEmpty())
            name = cellAsText(sheet.rows[0][c]).trimmed();
        if (name.isEmpty())
            name = QStringLiteral("F%1").arg(c + 1);
        // Two columns of one title: the later ones get a number, the first keeps the title.
        QString unique = name;
        for (int n = 1; taken.contains(unique.toLower()); ++n)
            unique = name + QString::number(n);
        taken.insert(unique.toLower());

        bool numbers = true, dates = true, any = false;
        int longest = 0;
        for (int r = 1; r < sheet.rows.size(); ++r) {
            const Cell &cell = sheet.rows[r][c];
            if (cell.isEmpty())
                continue;
            any = true;
            numbers = numbers && cell.type == CellType::Number;
            dates = dates && cell.type == CellType::Date;
            longest = std::max(longest, int(cellAsText(cell).size()));
        }
        qv::FieldType type = qv::FieldType::String;
        if (any && numbers)
            type = qv::FieldType::Float;
        else if (any && dates)
            type = qv::FieldType::DateTime;
        fields << qv::Field(unique, type, type == qv::FieldType::String ? std::max(255, longest) : 0);
    }
    if (!out.createDataSet(fields)) {
        if (error)
            *error = out.errorText();
        return false;
    }
    for (int r = 1; r < sheet.rows.size(); ++r) {
        out.append();
        for (int c = 0; c < width; ++c) {
            const Cell &cell = sheet.rows[r][c];
            QVariant v;
            if (cell.isEmpty())
                v = qv::nullVariant();
            else if (fields[c].type == qv::FieldType::Float)
                v = cell.number;
            else if (fields[c].type == qv::FieldType::DateTime)
                v = cell.date;
            else
                v = cellAsText(cell);
            out.setValue(c, v);
        }
        if (!out.post()) {
            if (error)
                *error = out.errorText();
            out.close();
            return false;
        }
    }
    out.first();
    return true;
}

std::optional<QDate> readLocalDate(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4}|\\d{2})\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    int year = m.captured(3).toInt();
    if (m.captured(3).size() == 2) {
        // A two-digit year lies within the 50 years before this year and the 49 after it.
        const int now = QDate::currentDate().year();
        year += (now - 50) / 100 * 100;
        if (year < now - 50)
            year += 100;
    }
    const QDate d(year, m.captured(2).toInt(), m.captured(1).toInt());
    if (!d.isValid())
        return std::nullopt;
    return d;
}

QString quotedText(const QString &text)
{
    QString t = text;
    t.replace(u'\'', QLatin1String("''"));
    return u'\'' + t + u'\'';
}

QString sheetLiteral(const qv::ClientDataSet &row, int field)
{
    if (field >= 0 && field < row.fieldCount()) {
        switch (row.field(field).type) {
        case qv::FieldType::String:
        case qv::FieldType::FixedChar:
        case qv::FieldType::WideString:
        case qv::FieldType::Memo:
        case qv::FieldType::Blob:
            if (!row.isNull(field)) {
                if (const auto date = readLocalDate(row.text(field)))
                    return u'\'' + QDateTime(*date, QTime(0, 0)).toString(qv::qtDateFormat(kSqlDateFormat)) + u'\'';
            }
            break;
        default:
            break;
        }
    }
    return FieldValueToSQL(row, field);
}

QString checkStatement(const qv::ClientDataSet &row, QString *error)
{
    int id = -1;
    if (!requireField(row, "IDW1", &id, error))
        return QString();
    return QStringLiteral("exec frwd..shpdCargo_exists @ID_SHPR = ") + FieldValueToSQL(row, id);
}

QString saveStatement(const qv::ClientDataSet &row, const SaveSettings &settings, int shpdCargoId, QString *error)
{
    // Every sheet column the statement reads, looked up before anything is built.
    static const char *const kColumns[] = {"IDW1",   "ZAVOD",     "N",      "NPLATF", "NWAG",   "OWNER",
                                           "NNAKLZD", "DATAOTPW", "DATAPRZD", "CCD_VPD", "COMMENTS", "KONTRNEXP",
                                           "KONTRN", "SPECIF",    "ORDER2", "CERTIF", "ETSNG",  "WBRUTTO",
                                           "WNETTO", "PCS",       "BRAND",  "MARKA",  "RAZM"};
    QHash<QString, int> at;
    for (const char *c : kColumns) {
        int i = -1;
        if (!requireField(row, c, &i, error))
            return QString();
        at.insert(QLatin1String(c), i);
    }
    const auto L = [&](const char *c) { return FieldValueToSQL(row, at.value(QLatin1String(c))); };
    const auto D = [&](const char *c) { return sheetLiteral(row, at.value(QLatin1String(c))); };
    const auto text = [&](const char *c) { return row.text(at.value(QLatin1String(c))); };
    const QString null = QStringLiteral("null");

    const QString platform = text("NPLATF");
    const bool onPlatform = !platform.isEmpty();
    const QString carrier = onPlatform ? platform : text("NWAG");
    const QString container = onPlatform ? text("NWAG") : QString();
    const QString exportContract = text("KONTRNEXP");
    const QString contract = !exportContract.isEmpty() ? exportContract : text("KONTRN");
    QString size = text("RAZM");
    size.replace(u'X', u'*');

    const std::pair<const char *, QString> params[] = {
        {"fileName", quotedText(settings.fileName)},
        {"fileRowNN", QString::number(row.recNo())},
        {"shYear", settings.yearText},
        {"shMonth", QString::number(settings.monthIndex + 1)},
        {"shipperName", L("ZAVOD")},
        {"ID_SHPR", L("IDW1")},
        {"posNo", L("N")},
        {"trgtRegion", null},
        {"carrierType", quotedText(QStringLiteral("Ж"))},
        {"carrierNumber", quotedText(carrier)},
        {"carrierOwn", L("OWNER")},
        {"containerN", quotedText(container)},
        {"containerT", null},
        {"waybillNumber", D("NNAKLZD")},
        {"waybillDate", D("DATAOTPW")},
        {"shippingPlace", null},
        {"gu12doc_number", null},
        {"ariveDate", D("DATAPRZD")},
        {"cstmDocNumber", L("CCD_VPD")},
        {"cstmDocType_code", null},
        {"trader_rname", L("COMMENTS")},
        {"consignee_rname", null},
        {"destCountry_rname", null},
        {"contractNo", quotedText(contract)},
        {"contractAppendix", null},
        {"specificationNo", L("SPECIF")},
        {"orderNo", L("ORDER2")},
        {"orderDate", null},
        {"orderRow", null},
        {"certificateNo", L("CERTIF")},
        {"certificateDate", null},
        {"certificateRow", null},
        {"deliveryNo", null},
        {"deliveryRow", null},
        {"deliveryTerm_code", null},
        {"deliveryPlace", null},
        {"deliveryLot", null},
        {"cargoDescr", null},
        {"ETSNG", L("ETSNG")},
        {"wghtGr", L("WBRUTTO")},
        {"wghtNt", L("WNETTO")},
        {"pktCnt", null},
        {"pkgCnt", L("PCS")},
        {"ttlLng", null},
        {"ttlVlm", null},
        {"packet_rname", null},
        {"package_rname", null},
        {"markingFactory", null},
        {"markingClient", null},
        {"markingBarCode", null},
        {"markingOnBoard", null},
        {"maikingPlace", L("BRAND")},
        {"maikingPart", null},
        {"cargoStandart", null},
        {"cargoQuality", null},
        {"cargoMark", L("MARKA")},
        {"tareWeight", null},
        {"refuseWeight", null},
        {"refusePercent", null},
        {"waybillWeight", null},
        {"cargoSizeT1", null},
        {"cargoSizeT2", null},
        {"cargoSizeW1", null},
        {"cargoSizeW2", null},
        {"cargoSizeL1", null},
        {"cargoSizeL2", null},
        {"cargoSizeS", quotedText(size)},
        {"remark", null},
        {"remark2", null},
        {"damageDescr", null},
    };
    QString sql = QStringLiteral("exec frwd..shpdCargo_save @shpdCargo_id = ")
                  + (shpdCargoId >= 1 ? QString::number(shpdCargoId) : null);
    for (const auto &[name, value] : params)
        sql += QStringLiteral(", @") + QLatin1String(name) + QStringLiteral(" = ") + value;
    return sql;
}

Transfer::Result Transfer::run(qv::ClientDataSet &sheet, INavigator &navigator, const SaveSettings &settings,
                               bool replaceRows)
{
    sheet.first();
    while (!sheet.eof()) {
        const int rowNo = sheet.recNo();
        if (onRow)
            onRow(rowNo);
        QString error;
        // Carrier, container and contract are taken before anything is sent.
        int unused = -1;
        const bool prepared = requireField(sheet, "NPLATF", &unused, &error) && requireField(sheet, "NWAG", &unused, &error)
                              && requireField(sheet, "KONTRNEXP", &unused, &error)
                              && requireField(sheet, "KONTRN", &unused, &error);
        const QString check = prepared ? checkStatement(sheet, &error) : QString();
        if (check.isEmpty()) {
            if (onRowError)
                onRowError(error);
            sheet.next();
            continue;
        }
        const QByteArray checkText = check.toUtf8();
        const char *data = nullptr;
        const char *errorText = nullptr;
        if (!navigator.OpenQuery(checkText.constData(), data, errorText, 1, true, false))
            return Result::Stopped;
        qv::ClientDataSet reply;
        if (!data || !reply.loadPacket(QByteArray(data)) || reply.fieldCount() == 0 || reply.recordCount() == 0)
            return Result::Stopped;
        reply.first();
        const QVariant found = reply.value(QStringLiteral("shpdCargo_id"));
        const int id = qv::hasNoValue(found) ? 0 : found.toInt();
        if (id >= 1 && !replaceRows) {
            sheet.next();
            continue;
        }
        const QString save = saveStatement(sheet, settings, id, &error);
        if (save.isEmpty()) {
            if (onRowError)
                onRowError(error);
            sheet.next();
            continue;
        }
        const QByteArray saveText = save.toUtf8();
        data = nullptr;
        if (!navigator.OpenQuery(saveText.constData(), data, errorText, 1, true, false))
            return Result::Stopped;
        if (onSaveReply)
            onSaveReply(data ? QByteArray(data) : QByteArray());
        sheet.next();
    }
    return Result::Finished;
}

} // namespace qv::millimport
