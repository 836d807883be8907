/*
 * Runs the two load-order commands on the rows selected in the host folder. For printing, it reads
 * each order's header and cargo rows through stored procedures and builds a banded report whose
 * title lines and groups depend on the chosen form. It prepares that report with the host's text
 * measurer, then either previews it or writes PDFs, one per order or one for all. For saving, it
 * reads header and goods rows and writes one XML document per order into the stored output folder.
 * OrderUi supplies every dialog and error display.
 */
#include "orderprint.h"

#include "printkit.h"
#include "qv/reportexport.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QXmlStreamWriter>


namespace qv::order {

using namespace qv::report;
using qv::cmd::addExpr;
using qv::cmd::addFixed;
using qv::cmd::fieldText;

namespace {

QString s(const char *utf8) { return QString::fromUtf8(utf8); }

QFont plain(double pt = 9) { return qv::cmd::printFont(s("Arial"), pt); }
QFont bold(double pt = 9) { return qv::cmd::printFont(s("Arial"), pt, true); }

// Widths of the seven table columns; they add up to 190, the width that the title lines and footer
// lines use.
const double kCol[] = {10, 40, 30, 30, 20, 30, 30};
const char *const kTitles[] = {"№", "№ ДТ", "Вагон №", "ЖДН", "Мест", "Вес брутто (кг)", "Вес нетто (кг)"};
// The format pattern given to every count and weight cell and to their sums.
const QString kWeight = QStringLiteral("### ### ##0.###");

const QString kFirm = QStringLiteral("ООО \"Велькорт транссервис\"");

// The left edge of column i is the sum of the widths before it: colX(4) = 10+40+30+30 = 110.
double colX(int i)
{
    double x = 0;
    for (int k = 0; k < i; ++k)
        x += kCol[k];
    return x;
}

void titles(Band &b, double y)
{
    // There is one framed, centred, bold cell per column, so kCol and kTitles must both keep seven
    // entries.
    for (int i = 0; i < 7; ++i) {
        TextObject &t = addFixed(b, {colX(i), y, kCol[i], 8}, s(kTitles[i]), bold(8), Qt::AlignCenter);
        t.frame = Frame::all();
    }
}

// A caption and its value on one line.
double line(Band &b, double y, const QString &caption, const QString &value, const QFont &font = plain())
{
    // The caption is 50 wide at the left and the value 140 wide after it, so each line fills 190;
    // the next line starts 5 lower.
    addFixed(b, {0, y, 50, 5}, caption, plain());
    addFixed(b, {50, y, 140, 5}, value, font);
    return y + 5;
}

// The three sums of a group or of the whole order.
Band sums(const QString &caption)
{
    // The caption spans the first four columns (width colX(4) = 110), and the three sum cells sit
    // under the last three columns. Each cell sums its field over the rows the band closes: one
    // group for a group footer, or the whole order for the summary.
    Band b;
    b.height = 5;
    addFixed(b, {0, 0, colX(4), 5}, caption, bold());
    const char *const fields[] = {"loiPacketCount", "loiWeightGross", "loiWeightNett"};
    for (int i = 0; i < 3; ++i) {
        TextObject &t = b.addText({colX(4 + i), 0, kCol[4 + i], 5}, QString(), bold(), Qt::AlignRight | Qt::AlignTop);
        t.aggregate = Aggregate::Sum;
        t.field = s(fields[i]);
        t.format = kWeight;
        t.frame = Frame::all();
    }
    return b;
}

QString monthYear(const QVariant &v)
{
    if (hasNoValue(v))
        return QString();
    // A DateTime value gives its date part; a missing or invalid date gives "".
    const QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
    return d.isValid() ? d.toString(s("MM.yyyy")) : QString();
}

// Works like monthYear with the caller's format, so the month and the year can print in separate
// places.
QString part(const QVariant &v, const char *fmt)
{
    if (hasNoValue(v))
        return QString();
    const QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
    return d.isValid() ? d.toString(s(fmt)) : QString();
}

// The text of a field as the document writes it ("" for no value).
QString asString(const ClientDataSet &ds, const char *field)
{
    // Unlike fieldText, it never reformats numbers. It gives the dataset's own text, or "" for an
    // inactive or empty dataset, an unknown field or a null value.
    if (!ds.isActive() || ds.isEmpty())
        return QString();
    const int i = ds.fieldIndex(s(field));
    return i < 0 || ds.isNull(i) ? QString() : ds.text(i);
}

} // namespace

// Forms 11 and 12 add the product-number line to the title. Only form 12 also groups the rows by
// product number and prints that number in each row. Form 10 adds neither.
int lDogOf(int form) { return form == 11 || form == 12 ? 1 : 0; }
int lNakOf(int form) { return form == 12 ? 1 : 0; }

// With catalog "frwd" and id "7" this gives "exec frwd.dbo.expLoadOrder_prn @loadOrder_id =7". The
// id is put in as the text that keyText made.
QString headerSql(const QString &catalog, const QString &id)
{
    return qv::cmd::procCall(catalog, s("expLoadOrder_prn"), s("@loadOrder_id =") + id);
}

// The item procedures take the same id, under the parameter name @loadOrder_code.
QString itemsSql(const QString &catalog, const QString &id)
{
    return qv::cmd::procCall(catalog, s("expLoadOrder_items_prn"), s("@loadOrder_code =") + id);
}

QString dtListSql(const QString &catalog, const QString &id)
{
    return qv::cmd::procCall(catalog, s("expLoadOrderItems_dtList"), s("@loadOrder_code =") + id);
}

// "123/4" gives "123"; a number without "/" is returned whole.
QString bllNumberText(const QString &loadOrderNumber)
{
    const int slash = loadOrderNumber.indexOf(QLatin1Char('/'));
    return slash < 0 ? loadOrderNumber : loadOrderNumber.left(slash);
}

// count must match the number of add() calls, because a combined name is returned only on the call
// whose rowNo equals count.
PdfNames::PdfNames(QString folder, bool combined, int count)
    : m_folder(std::move(folder))
    , m_combined(combined)
    , m_count(count)
{
}

// When not combined, each order gets its own path, "vessel - number.pdf". When combined, row 1
// starts the text with its vessel, each row appends its number and a blank, and only row m_count
// gets a path while earlier rows get "". With three rows of vessel V and numbers 1, 2 and 3, the
// third call returns folder/"V - 1 2 3.pdf". Rows must be counted from 1.
QString PdfNames::add(int rowNo, const QString &vessel, const QString &number)
{
    if (!m_combined)
        return qv::cmd::joinPath(m_folder, qv::cmd::safeFileName(vessel + s(" - ") + number) + s(".pdf"));
    if (rowNo == 1)
        m_text = vessel + s(" - ");
    m_text += number + QLatin1Char(' ');
    if (rowNo != m_count)
        return QString();
    return qv::cmd::joinPath(m_folder, qv::cmd::safeFileName(m_text.trimmed()) + s(".pdf"));
}

Report loadOrderReport(ClientDataSet &header, ClientDataSet &cargo, int form)
{
    const bool dog = lDogOf(form) == 1;
    const bool nak = lNakOf(form) == 1;
    // Header fields as display text; each is "" when the header has no rows.
    const auto h = [&header](const char *f) { return fieldText(header, s(f)); };

    Report r;
    r.name = s("Поручение ") + h("loadOrder_number");

    Band title;
    double y = 0;
    // The date is read only from an active header; otherwise monthYear gets an empty QVariant and
    // nothing follows the blank.
    addFixed(title, {0, y, 190, 7},
             s("Поручение № ") + h("loadOrder_number") + s(" от ______.")
                 + monthYear(header.isActive() ? header.value(u"loadOrder_date") : QVariant()),
             bold(12), Qt::AlignHCenter | Qt::AlignTop);
    y += 9;
    y = line(title, y, s("Флаг судна:"), h("falgCountryEName").toUpper(), bold());
    y = line(title, y, s("Название судна:"), h("vessel_ename").toUpper(), bold());
    y = line(title, y, s("Порт погрузки:"), h("loadPort_descr"));
    y = line(title, y, s("Порт назначения:"), h("dischargePort_descr"));
    y = line(title, y, s("Отправитель:"), h("cstmShipper").toUpper(), bold());
    y = line(title, y, s("Получатель:"), h("cstmConsignee"));
    y = line(title, y, s("Shipper:"), h("bllShipper"));
    y = line(title, y, s("Consignee:"), h("bllConsignee"));
    y = line(title, y, s("Товар:"), h("cargoDescription").toUpper());
    y = line(title, y, s("Код ТНВЭД:"), h("cargoTNVEDcodes"));
    if (dog)
        y = line(title, y, s("Товар №:"), h("cstmDeclCargo_SNs"));
    y = line(title, y, s("Товар задекларирован:"), h("cstmDept_name"));
    y = line(title, y, s("Условия поставки:"), h("deliveryTerms_code") + QLatin1Char(' ') + h("deliveryPlace"));
    y = line(title, y, s("Коносамент №:"), bllNumberText(h("loadOrder_number")));
    y = line(title, y, s("Причал:"), s("№ ________ , ") + kFirm);
    title.height = y + 1;
    // Marks the title as printed. The page header checks this variable, so the column titles never
    // print above the title.
    title.afterPrint = [](Context &c) { c.setVar(s("tableStarted"), true); };
    r.reportTitle = title;

    // The column titles: under the title, then at the top of every page after
    // it, never alone at a page's foot.
    Band head;
    head.height = 8;
    titles(head, 0);
    head.visible = [](const Context &c) { return c.var(s("tableStarted")).toBool(); };
    head.keepWithNext = true;
    r.pageHeader = head;

    // Rows are ordered by declaration number and then product number, so that each group key comes
    // in one run. The index is added only when the dataset lacks one of that name, and
    // setIndexName makes it the active order before the report takes the rows.
    if (cargo.isActive()) {
        const IndexDef byDecl{s("byDecl"), s("cstmDocNumber;cstmDeclCargo_SN"), QString(), 0};
        if (!cargo.hasIndex(byDecl.name))
            cargo.addIndex(byDecl);
        cargo.setIndexName(byDecl.name);
        // Without an active cargo set the report gets no master rows, and only the title, the
        // summary and the page bands print.
        r.master = rowsOf(cargo);
    }

    Group decl;
    decl.keyField = s("cstmDocNumber");
    Band dh;
    dh.height = 5;
    // Numbers the declarations: the variable starts unset, which reads as 0, and the header raises
    // it before printing, so the first declaration shows 1.
    dh.beforePrint = [](Context &c) { c.setVar(s("declNo"), c.var(s("declNo")).toInt() + 1); };
    // Bracketed names are filled from the variable or the current row when the band prints. This
    // header fills the first two columns, which data rows leave empty.
    TextObject &no = dh.addText({0, 0, kCol[0], 5}, s("[declNo]"), plain(), Qt::AlignRight | Qt::AlignTop);
    no.frame = Frame::all();
    TextObject &dt = dh.addText({kCol[0], 0, kCol[1], 5}, s("[cstmDocNumber]"), plain());
    dt.frame = Frame::all();
    decl.header = dh;
    decl.footer = sums(s("   Итого по ДТ:"));
    r.groups.push_back(decl);
    // A second group, keyed by product number and added after the declaration group, with its own
    // sum footer.
    if (nak) {
        Group item;
        item.keyField = s("cstmDeclCargo_SN");
        item.footer = sums(s("   Итого по товару:"));
        r.groups.push_back(item);
    }

    Band row;
    row.height = 5;
    addExpr(
        row, {colX(2), 0, kCol[2], 5},
        [](const Context &c) {
            // Prints the container number, and falls back to the carrier number when the container
            // is null or only blanks.
            const QVariant cont = c.value(s("containerN"));
            if (!hasNoValue(cont) && !cont.toString().trimmed().isEmpty())
                return cont.toString();
            const QVariant car = c.value(s("carrierNumber"));
            return hasNoValue(car) ? QString() : car.toString();
        },
        plain())
        .frame = Frame::all();
    row.addText({colX(3), 0, kCol[3], 5}, s("[waybillNumber]"), plain()).frame = Frame::all();
    const char *const fields[] = {"[loiPacketCount]", "[loiWeightGross]", "[loiWeightNett]"};
    for (int i = 0; i < 3; ++i) {
        TextObject &t = row.addText({colX(4 + i), 0, kCol[4 + i], 5}, s(fields[i]), plain(), Qt::AlignRight | Qt::AlignTop);
        t.format = kWeight;
        t.frame = Frame::all();
    }
    // The product number is drawn across the first two columns in a smaller font.
    if (nak)
        row.addText({colX(0), 0, kCol[0] + kCol[1], 5}, s("Товар №: [cstmDeclCargo_SN]"), plain(8));
    r.masterData = row;

    // The summary prints the order totals first, then eleven 5-high lines starting at 7, which
    // makes it 7 + 11 × 5 = 62 high.
    Band foot = sums(s("   Итого по поручению:"));
    double fy = 7;
    // An inactive or empty header leaves the date empty, so the date line keeps only its blanks.
    const QVariant date = header.isActive() && !header.isEmpty() ? header.value(u"loadOrder_date") : QVariant();
    const QStringList lines = {h("cstmRemark2"),
                               kFirm,
                               h("stvdRemark1"),
                               s("Отметки таможенного органа:"),
                               QString(),
                               s("ПОГРУЗКА РАЗРЕШЕНА"),
                               QString(),
                               s("\"___\" ") + part(date, "MM") + s(" ") + part(date, "yyyy"),
                               QString(),
                               QString(),
                               s("Инспектор_______________________ ")};
    // Empty strings still take a line, and these empty lines space the blocks apart.
    for (const QString &l : lines) {
        addFixed(foot, {0, fy, 190, 5}, l, plain());
        fy += 5;
    }
    foot.height = fy;
    r.summary = foot;

    Band pf;
    pf.height = 6;
    addFixed(pf, {150, 0, 15, 5}, s("Лист: "), plain(), Qt::AlignRight | Qt::AlignTop);
    // The report fills in the page number and the page total when it prints.
    pf.addText({165, 0, 25, 5}, s("[Page#]/[TotalPages#]"), bold());
    r.pageFooter = pf;
    return r;
}

// Writes the element tree in a fixed order. Most elements are always present and empty, and
// elements that carry data are empty when their field is. The goods table gets one item per goods
// row, ordered by declaration number and then product number.
QByteArray commissionShipmentXml(const ClientDataSet &header, ClientDataSet &goods, const QString &ns)
{
    QByteArray out;
    QXmlStreamWriter x(&out);
    x.setAutoFormatting(true);
    x.writeStartDocument(s("1.0"));
    const auto empty = [&x](const char *name) { x.writeEmptyElement(s(name)); };
    // An empty value gives an empty element, so a missing field and a blank field come out the
    // same.
    const auto text = [&x](const char *name, const QString &value) {
        if (value.isEmpty())
            x.writeEmptyElement(s(name));
        else
            x.writeTextElement(s(name), value);
    };
    const auto h = [&header](const char *f) { return asString(header, f); };
    const auto empties = [&](std::initializer_list<const char *> names) {
        for (const char *n : names)
            empty(n);
    };

    x.writeStartElement(s("Package"));
    x.writeStartElement(s("COMMISSIONSHIPMENT"));
    // The prefix is written literally in both attribute names, and the schema namespace passed in
    // as ns is bound to it.
    x.writeAttribute(s("vkrtd:CfgName"), s("commissionshipment_zrm.cfg.xml"));
    x.writeAttribute(s("xmlns:vkrtd"), ns);
    x.writeStartElement(s("COMMISSIONSHIPMENT_ITEM"));
    empties({"DOC_ID", "DocumentID"});
    text("WarehouseName", h("sExecutor_rsname"));
    // Only the first 8 characters of the customs number are written.
    text("BorderCustomCode", h("inCstmNumber").left(8));
    empty("BorderCustomsOfficeName");
    text("DocumentNumber", h("loadOrder_number"));
    text("DocumentDate", h("loadOrder_date"));
    text("GoodsDescription", h("cargoDescription"));
    empty("SignatureAdministration");
    text("Carrier_Name", kFirm);
    text("Carrier_PostalCode", s("г.Остралевск"));
    empties({"Carrier_CountryCode", "Carrier_CountryName", "Carrier_Region", "Carrier_City", "Carrier_StreetHouse"});
    // Names are trimmed and their line breaks become blanks, so a multi-line field lands on one
    // line.
    text("Consignee_Name", qv::cmd::oneLine(h("cstmConsignee").trimmed()));
    empties({"Consignee_PostalCode", "Consignee_CountryCode", "Consignee_CountryName", "Consignee_Region",
             "Consignee_City", "Consignee_StreetHouse"});
    text("Consignor_Name", qv::cmd::oneLine(h("cstmShipper").trimmed()));
    empties({"Consignor_PostalCode", "Consignor_CountryCode", "Consignor_CountryName", "Consignor_Region",
             "Consignor_City", "Consignor_StreetHouse", "Notify_Name", "Notify_PostalCode", "Notify_CountryCode",
             "Notify_CountryName", "Notify_Region", "Notify_City", "Notify_StreetHouse"});
    text("VesselName", h("vessel_ename"));
    empties({"VesselNationalityCodeNum", "VesselNationalityCode"});
    text("VesselNationality", h("falgCountryEName"));
    text("LoadingName", h("loadPort_descr"));
    empty("LoadingCode");
    text("UnloadingName", h("dischargePort_descr"));
    empties({"UnloadingCode", "Reload"});
    text("DeliveryPlace", h("deliveryPlace"));
    text("DeliveryTermsStringCode", h("deliveryTerms_code"));
    text("ContractNum", h("contractNumbers"));
    empties({"Line_Name", "RegNumBook", "FrDescription", "CustomsMark", "BorderServiceMark", "ServiceCenterMark"});
    // The two remarks are trimmed, joined with a blank and put on one line.
    text("Note", qv::cmd::oneLine(h("cstmRemark1").trimmed() + QLatin1Char(' ') + h("stvdRemark1").trimmed()));
    empties({"SignatureDocument", "DocSig_PersonPost"});
    QString remark = h("cstmRemark2");
    // Keeps what follows the first line break of cstmRemark2. A CR LF is looked for first and
    // skipped as two characters; only when there is none is the first LF used. "A\r\n B " gives
    // "B"; a remark without a break is kept whole.
    const int br = remark.indexOf(s("\r\n")) >= 0 ? remark.indexOf(s("\r\n")) : remark.indexOf(QLatin1Char('\n'));
    if (br >= 0)
        remark = remark.mid(br + (remark.mid(br, 2) == s("\r\n") ? 2 : 1));
    text("DocSig_PersonName", remark.trimmed());
    empties({"DocSig_Phone", "DocSig_AgentPersonName", "PaymentCategory1", "PaymentCategory2", "PaymentCategory3",
             "PaymentStorage", "PaymentClient", "DocSig_IssueDate", "SeaPost_BillofLading", "SeaPost_BillofLadingCopy",
             "SeaPost_Specification", "SeaPost_Certificate", "SeaPost_ReceiptOfCaptain", "SendBy", "BillofLading",
             "BillofLadingCopy", "Specification", "Certificate", "ReceiptOfCaptain"});

    x.writeStartElement(s("COMMISSIONSHIPMENTGoods"));
    x.writeAttribute(s("nodetype"), s("table"));
    if (goods.isActive()) {
        // The same byDecl ordering as the printed report, added once per dataset.
        const IndexDef byDecl{s("byDecl"), s("cstmDocNumber;cstmDeclCargo_SN"), QString(), 0};
        if (!goods.hasIndex(byDecl.name))
            goods.addIndex(byDecl);
        goods.setIndexName(byDecl.name);
        // One item per goods row; the goods description comes from the header, so every item
        // repeats it.
        for (goods.first(); !goods.eof(); goods.next()) {
            const auto g = [&goods](const char *f) { return asString(goods, f); };
            x.writeStartElement(s("COMMISSIONSHIPMENTGOODS_ITEM"));
            empty("DOC_ID");
            text("GoodsNumericDT", g("cstmDeclCargo_SN"));
            text("GoodsNumeric", g("cstmDeclCargo_SN"));
            text("GTDID", g("cstmDocNumber"));
            empties({"CodeProcedure", "Procedure"});
            text("GoodsCode", g("cstmCargo_code"));
            text("GoodsDescription", h("cargoDescription"));
            empties({"GoodsMarking", "Dimensions", "GoodsQuantity", "PlacesQuantity", "PlacesCode", "PlacesDescription"});
            text("GrossWeightQuantity", g("dtWghtGr"));
            text("NetWeightQuantity", g("dtWghtNt"));
            empties({"WeightTare", "VolumeQuantity", "WarehouseName"});
            // Each nested table holds a single item whose children are all empty.
            const auto table = [&](const char *name, const char *item, std::initializer_list<const char *> children) {
                x.writeStartElement(s(name));
                x.writeAttribute(s("nodetype"), s("table"));
                x.writeStartElement(s(item));
                empties(children);
                x.writeEndElement();
                x.writeEndElement();
            };
            table("COMMISSIONSHIPMENTSeals", "COMMISSIONSHIPMENTSEALS_ITEM", {"DOC_ID", "SealId"});
            table("COMMISSIONSHIPMENTDocument", "COMMISSIONSHIPMENTDOCUMENT_ITEM",
                  {"DOC_ID", "DocumentName", "DocumentNumber", "DocumentDate", "ModeCode"});
            table("COMMISSIONSHIPMENTDanger", "COMMISSIONSHIPMENTDANGER_ITEM", {"DOC_ID", "DangerIMO", "UNNO"});
            table("COMMISSIONSHIPMENTContainer", "COMMISSIONSHIPMENTCONTAINER_ITEM",
                  {"DOC_ID", "ContainerID", "Type", "EmptyIndicator"});
            x.writeEndElement();
        }
    }
    x.writeEndElement(); // goods table
    empties({"TotalPlacesQuantity", "TotalGoodsQuantity", "TotalGrossWeightQuantity", "TotalNetWeightQuantity",
             "TotalVolumeQuantity"});
    x.writeEndElement(); // item
    x.writeEndElement(); // COMMISSIONSHIPMENT
    x.writeEndElement(); // Package
    x.writeEndDocument();
    return out;
}

// Uses the same "vessel - number" scheme as the PDFs, with safeFileName turning folder steps into
// dashes.
QString xmlFileName(const QString &folder, const QString &vessel, const QString &number)
{
    return qv::cmd::joinPath(folder, qv::cmd::safeFileName(vessel + s(" - ") + number) + s(".xml"));
}

// Gives "" when the key is missing; the blanks around the value are removed.
QString schemaNamespace(const QString &iniPath)
{
    QSettings ini(iniPath, QSettings::IniFormat);
    return ini.value(s("EDocument/Namespace")).toString().trimmed();
}

// The file is named with the platform's separators.
QString noNamespaceText(const QString &iniPath)
{
    return s("Электронные документы не записаны: не задано пространство имен документа. Укажите его в файле ")
           + QDir::toNativeSeparators(iniPath)
           + s(", раздел [EDocument], параметр Namespace (например, Namespace=http://schemas.example.ru/TD/Document).");
}

namespace {

bool writeFile(const QString &path, const QByteArray &data, OrderUi &ui)
{
    QFile f(path);
    // A short write counts as a failure too. On either failure the user sees the path and Qt's
    // error text.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data) != data.size()) {
        ui.error(s("Не удалось записать файл ") + path + s(": ") + f.errorString());
        return false;
    }
    return true;
}

bool writePdf(const PreparedReport &pages, const QString &path, OrderUi &ui)
{
    QString error;
    // exportPdf fills error on failure, and that text is passed on to the user.
    if (exportPdf(pages, path, &error))
        return true;
    ui.error(s("Не удалось записать файл ") + path + s(": ") + error);
    return false;
}

void print(qv::cmd::CommandFolder &f, OrderUi &ui, const Environment &env)
{
    const std::optional<PrintSetup> setup = ui.askSetup();
    if (!setup)
        return;
    QString folder;
    // The folder is asked for and stored back before any rows are read, and only for PDF output.
    if (setup->pdf)
        folder = qv::cmd::OutputFolder(env.iniPath).choose([&ui](const QString &start) { return ui.chooseFolder(start); });
    ClientDataSet selected;
    // A failed load or an empty selection ends the command without a message.
    if (!f.loadSelected(selected) || selected.isEmpty())
        return;
    // recordCount equals the number of add() calls this loop makes, which the combined file name
    // depends on.
    PdfNames names(folder, setup->combined, selected.recordCount());
    PreparedReport all;
    QString combinedFile;
    int rowNo = 0;
    for (selected.first(); !selected.eof(); selected.next()) {
        ++rowNo;
        ClientDataSet header, cargo;
        const QString id = qv::cmd::keyText(selected.value(u"loadOrder_id"));
        // A failed read ends the whole command; orders already previewed or written are not
        // undone.
        if (!f.open(headerSql(f.catalog(), id), header))
            return;
        QString file;
        // The name comes from the header before the cargo read. In combined mode the vessel in the
        // name is the first order's.
        if (setup->pdf)
            file = names.add(rowNo, fieldText(header, s("vessel_ename")), fieldText(header, s("loadOrder_number")));
        if (!f.open(itemsSql(f.catalog(), id), cargo))
            return;
        const PreparedReport pages = prepare(loadOrderReport(header, cargo, setup->form), env.measure);
        if (setup->combined) {
            // The combined report takes the first order's name.
            if (all.pages.empty())
                all.name = pages.name;
            appendPages(all, pages);
            // Only the last row gets a non-empty path from names, so combinedFile ends up holding
            // the full combined name.
            if (!file.isEmpty())
                combinedFile = file;
        } else if (setup->pdf) {
            if (!writePdf(pages, file, ui))
                return;
        } else {
            ui.preview(pages);
        }
    }
    // In separate mode every order was already handled inside the loop.
    if (!setup->combined || all.pages.empty())
        return;
    if (setup->pdf)
        writePdf(all, combinedFile, ui);
    else
        ui.preview(all);
}

void saveDocuments(qv::cmd::CommandFolder &f, OrderUi &ui, const Environment &env)
{
    // A document without its schema's namespace is of no use to its receiver.
    if (env.schemaNs.trimmed().isEmpty()) {
        ui.error(noNamespaceText(env.iniPath));
        return;
    }
    ClientDataSet selected;
    const bool any = f.loadSelected(selected);
    // The folder is asked for and stored even when no rows were loaded.
    const QString folder =
        qv::cmd::OutputFolder(env.iniPath).choose([&ui](const QString &start) { return ui.chooseFolder(start); });
    if (!any)
        return;
    for (selected.first(); !selected.eof(); selected.next()) {
        const QString id = qv::cmd::keyText(selected.value(u"loadOrder_id"));
        ClientDataSet header, goods;
        // A failed header read stops the command, and so does a failed write, after its error has
        // been shown.
        if (!f.open(headerSql(f.catalog(), id), header))
            return;
        // A failed goods read leaves this order's document out, not the others.
        if (!f.open(dtListSql(f.catalog(), id), goods))
            continue;
        const QString file = xmlFileName(folder, fieldText(header, s("vessel_ename")), fieldText(header, s("loadOrder_number")));
        if (!writeFile(file, commissionShipmentXml(header, goods, env.schemaNs), ui))
            return;
    }
}

} // namespace

// Other command codes are ignored. f holds the folder's reference for the whole command and
// releases it when this returns.
void execute(int32_t cmd, IQvUnknown *folder, OrderUi &ui, const Environment &env)
{
    if (cmd != cmdDocPrint && cmd != cmdDocSaveToFile)
        return;
    qv::cmd::CommandFolder f(folder);
    if (!f.isValid())
        return;
    if (cmd == cmdDocPrint)
        print(f, ui, env);
    else
        saveDocuments(f, ui, env);
}

} // namespace qv::order
