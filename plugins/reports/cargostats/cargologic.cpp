#include "cargologic.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <vector>

namespace qv::cargo {

QString padded(const QString &text)
{
    return QString(10, ' ') + text + QString(14, ' ');
}

QString keyText(const QVariant &v)
{
    bool ok = false;
    const qlonglong n = v.toString().trimmed().toLongLong(&ok);
    return ok ? QString::number(n) : QString();
}

QDate dateOfText(const QString &text)
{
    return QDate::fromString(text.trimmed(), QStringLiteral("dd.MM.yyyy"));
}

namespace {
QString dmy(const QDate &d) { return d.toString(QStringLiteral("dd.MM.yyyy")); }
QString ymd(const QDate &d) { return d.toString(QStringLiteral("yyyyMMdd")); }
} // namespace

QString vesselText(const QString &procedure, const QVariant &arrivalId)
{
    return QStringLiteral("exec frwd.dbo.%1 @arrival_code=%2").arg(procedure, keyText(arrivalId));
}

QString arrivalsByConsigneeText(const QDate &start, const QDate &end)
{
    return QStringLiteral("frwd.dbo.rptSpisokVag @date_begin='%1', @date_end='%2'").arg(dmy(start), dmy(end));
}

QString stockOnDateText(const QDate &date)
{
    return QStringLiteral("frwd.dbo.rptOstatokPa @date_begin='%1'").arg(dmy(date));
}

QString manifestInfoText(const QDate &start, const QDate &end)
{
    return QStringLiteral("frwd.dbo.rptVessels_manifestInfo @date_begin='%1', @date_end='%2'").arg(ymd(start), ymd(end));
}

QString loadInfoText(const QDate &start, const QDate &end)
{
    return QStringLiteral("frwd.dbo.rptVessels_loadInfo1 @date_begin='%1', @date_end='%2'").arg(ymd(start), ymd(end));
}

QString stockByShipperText(const QVariant &partnerId, const QDate &today)
{
    return QStringLiteral("exec frwd.dbo.rptOstatokPaShipper @shipper_code=%1, @date_begin = '%2'")
        .arg(keyText(partnerId), ymd(today));
}

QString stockByShipperTermText(const QVariant &partnerId, int srok, const QDate &start)
{
    return QStringLiteral("exec frwd.dbo.rptOstatokPaShipper @shipper_code=%1, @srok = %2, @date_begin = '%3'")
        .arg(keyText(partnerId))
        .arg(srok)
        .arg(ymd(start));
}

QString cargoOnHandText() { return QStringLiteral("exec frwd.dbo.rptCargo_existsAndShipped"); }

QString declarationTotalsText(const QVariant &declId)
{
    return QStringLiteral("exec frwd.dbo.rptBalansGTD_Ves @cstmDeclDoc_code=") + keyText(declId);
}

QString declarationBalanceText(const QVariant &declId, const QDate &start, const QDate &end)
{
    QString s = QStringLiteral("frwd.dbo.rptBalansGTD @cstmDeclDoc_code=") + keyText(declId);
    if (end.isValid())
        s += QStringLiteral(",@date_end= '%1'").arg(dmy(end));
    if (start.isValid())
        s += QStringLiteral(",@date_begin= '%1'").arg(dmy(start));
    return s;
}

QString shippedRegisterText() { return QStringLiteral("exec frwd.dbo.rptShpdCargo_DT"); }

// ---------------------------------------------------------------- calculated columns

QString wagonOrContainer(const QString &containerN, const QString &carrierNumber)
{
    return containerN.trimmed().isEmpty() ? carrierNumber.trimmed() : containerN.trimmed();
}

QString packageShort(const QString &packageRShort)
{
    return packageRShort.trimmed() == QStringLiteral("Н/У") ? QStringLiteral("ШТ") : packageRShort;
}

QString portOf(const QString &descr)
{
    if (descr.trimmed().isEmpty())
        return QString();
    const int p = descr.indexOf('/');
    return p < 0 ? QString() : descr.left(p);
}

QString billText(const QString &bllNumber, const QString &loadOrderNumber)
{
    return QStringLiteral("N ") + (bllNumber.trimmed().isEmpty() ? loadOrderNumber : bllNumber);
}

QString deliveryText(const QString &term, const QString &place)
{
    return (term + ' ' + place).trimmed();
}

QString customsOfficeOf(const QString &n)
{
    if (n.trimmed().isEmpty())
        return QString();
    const int p = n.indexOf('/');
    return p < 0 ? QString() : n.left(p);
}

QString declSerialOf(const QString &n)
{
    if (n.trimmed().isEmpty())
        return QString();
    const int p = n.indexOf('/'); // -1 without a slash: from the eighth character on
    return n.mid(p + 8, 7);
}

QVariant storageCost(const QVariant &srok, const QString &costText)
{
    if (costText.trimmed().isEmpty())
        return nullVariant();
    bool ok = false;
    double cost = QLocale().toDouble(costText.trimmed(), &ok);
    if (!ok)
        cost = costText.trimmed().toDouble(&ok);
    if (!ok)
        return nullVariant();
    return srok.toDouble() * cost;
}

QString cleanShipperName(const QString &name)
{
    QString s = name.trimmed();
    const int p = s.indexOf(QStringLiteral("ОАО"));
    if (p >= 0)
        s.remove(p, 3);
    for (int i = 0; i < 2; ++i) {
        const int q = s.indexOf('"');
        if (q >= 0)
            s.remove(q, 1);
    }
    return s.trimmed();
}

Field calcField(const QString &name, FieldType type, int size, std::function<QVariant(const ClientDataSet &)> calc)
{
    Field f(name, type, size);
    f.calculate = std::move(calc);
    return f;
}

Field notArrivedField()
{
    return calcField(QStringLiteral("notArrived"), FieldType::Integer, 0, [](const ClientDataSet &d) {
        const int i = d.fieldIndex(u"arive_date");
        return QVariant(i < 0 || d.isNull(i) ? 1 : 0);
    });
}

QString trimmedText(const ClientDataSet &ds, const char *field)
{
    return ds.value(QString::fromLatin1(field)).toString().trimmed();
}

bool loadWithFields(ClientDataSet &ds, const QByteArray &packet, const QList<Field> &more, bool storeCalculated)
{
    ClientDataSet src;
    if (!src.loadPacket(packet))
        return false;
    QList<Field> defs = src.fieldDefs();
    QList<Field> stored; // calculated once while loading
    for (const Field &f : more) {
        if (src.fieldIndex(f.name) >= 0)
            continue;
        if (storeCalculated && f.isCalculated()) {
            stored << f;
            Field plain = f;
            plain.calculate = nullptr;
            defs << plain;
        } else {
            defs << f;
        }
    }
    ds.close();
    if (!ds.createDataSet(defs))
        return false;
    for (src.first(); !src.eof(); src.next()) {
        ds.append();
        for (int i = 0; i < src.fieldCount(); ++i)
            ds.setValue(i, src.isNull(i) ? nullVariant() : src.value(i));
        for (const Field &f : stored)
            ds.setValue(f.name, f.calculate(src));
        ds.post();
    }
    ds.mergeChangeLog();
    ds.first();
    return true;
}

bool orderBy(ClientDataSet &ds, const QString &fields)
{
    QString f = fields;
    while (f.endsWith(';'))
        f.chop(1);
    if (!ds.isActive())
        return false;
    static const QString kName = QStringLiteral("reportOrder");
    if (ds.hasIndex(kName)) {
        ds.setIndexName(QString());
        ds.deleteIndex(kName);
    }
    return ds.addIndex({kName, f, QString(), 0}) && ds.setIndexName(kName);
}

// ---------------------------------------------------------------- regroupings

QList<Field> shipperListFields()
{
    return {Field("vehicle_ename", FieldType::String, 30), Field("loadOrder_number", FieldType::String, 10),
            Field("cargoTNVEDcodes", FieldType::String, 255), Field("shipper_rname", FieldType::String, 100),
            Field("cstmCargoDescr", FieldType::String, 255), Field("rsltWghtGr", FieldType::Float),
            Field("cstmDocNumber", FieldType::Memo), Field("PUSTAY", FieldType::String, 10),
            Field("EKSP", FieldType::String, 20)};
}

void regroupDeclarations(ClientDataSet &src, ClientDataSet &dst, bool byLoadOrder)
{
    dst.close();
    dst.createDataSet(shipperListFields());
    bool any = false;
    for (src.first(); !src.eof(); src.next()) {
        const QString order = src.value(u"loadOrder_number").toString();
        const QString decl = src.value(u"cstmDocNumber").toString();
        const double w = src.value(u"rsltWghtGr").toDouble();
        dst.last();
        const bool sameOrder = any && dst.value(u"loadOrder_number").toString() == order;
        if (byLoadOrder && sameOrder) {
            dst.edit();
            dst.setValue(u"rsltWghtGr", dst.value(u"rsltWghtGr").toDouble() + w);
            dst.setValue(u"cstmDocNumber", dst.value(u"cstmDocNumber").toString() + QStringLiteral(", ") + decl);
        } else if (!byLoadOrder && sameOrder && dst.value(u"cstmDocNumber").toString() == decl.trimmed()) {
            dst.edit();
            dst.setValue(u"rsltWghtGr", dst.value(u"rsltWghtGr").toDouble() + w);
        } else {
            dst.append();
            dst.setValue(u"loadOrder_number", order);
            dst.setValue(u"shipper_rname", cleanShipperName(src.value(u"shipper_rname").toString()));
            dst.setValue(u"cargoTNVEDcodes", src.value(u"cargoTNVEDcodes").toString().trimmed());
            dst.setValue(u"cstmCargoDescr", src.value(u"cstmCargoDescr").toString().trimmed());
            dst.setValue(u"cstmDocNumber", decl.trimmed());
            dst.setValue(u"rsltWghtGr", w);
            dst.setValue(u"vehicle_ename", src.value(u"vehicle_ename").toString());
            dst.setValue(u"PUSTAY", QString());
            dst.setValue(u"EKSP", QStringLiteral("ЛАВЕНТА"));
        }
        dst.post();
        any = true;
    }
    for (dst.first(); !dst.eof(); dst.next()) {
        dst.edit();
        dst.setValue(u"rsltWghtGr", dst.value(u"rsltWghtGr").toDouble() / 1000);
        dst.post();
    }
    dst.mergeChangeLog();
    orderBy(dst, QStringLiteral("loadOrder_number"));
    dst.first();
}

void numberDeclarationGoods(ClientDataSet &decl)
{
    orderBy(decl, QStringLiteral("rai_cstmCodes"));
    QString previous = QStringLiteral("ff");
    int counter = 0;
    // Numbering by bookmark: editing must not move the walk.
    QList<Bookmark> rows;
    for (decl.first(); !decl.eof(); decl.next())
        rows << decl.bookmark();
    for (const Bookmark &b : rows) {
        decl.gotoBookmark(b);
        const QString code = decl.value(u"rai_cstmCodes").toString();
        if (code != previous) {
            previous = code;
            ++counter;
        }
        decl.edit();
        decl.setValue(u"lNumTov", counter);
        decl.post();
    }
    orderBy(decl, QStringLiteral("cstmDocNumber;rai_cstmCodes"));
    decl.first();
}

QString gatherList(ClientDataSet &ds, const QString &orderField, const QString &valueField)
{
    std::vector<std::pair<QString, QString>> rows;
    const Bookmark keep = ds.bookmark();
    for (ds.first(); !ds.eof(); ds.next())
        rows.emplace_back(ds.value(orderField).toString(), ds.value(valueField).toString().trimmed());
    if (keep.isValid())
        ds.gotoBookmark(keep);
    std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList out;
    QString last;
    for (const auto &r : rows) {
        if (r.second != last) {
            out << r.second;
            last = r.second;
        }
    }
    return out.join(QStringLiteral(", "));
}

QList<Field> dtFields()
{
    return {Field("DT", FieldType::String, 30), Field("vagon", FieldType::String, 30),
            Field("m1", FieldType::Integer),   Field("n1", FieldType::Float),
            Field("b1", FieldType::Float),     Field("m2", FieldType::Integer),
            Field("n2", FieldType::Float),     Field("b2", FieldType::Float)};
}

void fillDtRows(ClientDataSet &decl, ClientDataSet &dt)
{
    dt.close();
    dt.createDataSet(dtFields());
    for (decl.first(); !decl.eof(); decl.next()) {
        const bool first = decl.value(u"lNumTov").toInt() == 1;
        const int m = decl.value(u"exsPkgCnt").toInt();
        const double n = decl.value(u"exsWghtNt").toDouble() / 1000;
        const double b = decl.value(u"exsWghtGr").toDouble() / 1000;
        dt.append();
        dt.setValue(u"DT", decl.value(u"cstmDocNumber").toString());
        dt.setValue(u"vagon", decl.value(u"carrierNumber").toString());
        dt.setValue(u"m1", first ? m : 0);
        dt.setValue(u"n1", first ? n : 0.0);
        dt.setValue(u"b1", first ? b : 0.0);
        dt.setValue(u"m2", first ? 0 : m);
        dt.setValue(u"n2", first ? 0.0 : n);
        dt.setValue(u"b2", first ? 0.0 : b);
        dt.post();
    }
    dt.mergeChangeLog();
    orderBy(dt, QStringLiteral("DT"));
    dt.first();
    decl.first();
}

// ---------------------------------------------------------------- column search


// ---------------------------------------------------------------- filter panel



VesselShown vesselOf(const ClientDataSet &picked)
{
    auto dateText = [&picked](const char *f) {
        const QVariant v = picked.value(QString::fromLatin1(f));
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().date().toString(QStringLiteral("dd.MM.yyyy"));
        if (v.typeId() == QMetaType::QDate)
            return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
        return v.toString();
    };
    return {picked.value(u"vehicle_rname").toString(), picked.value(u"vehicle_ename").toString(),
            dateText("arive_date"), dateText("sailing_date")};
}

} // namespace qv::cargo
