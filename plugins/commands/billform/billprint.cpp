/*
 * Lays out a bill of lading and two packing lists as report bands, then prepares them into pages.
 * execute checks the command, takes the first selected bill's id and opens its header and goods
 * through two stored procedure calls. Only after both reads succeed does it ask for the print
 * options and pass preparePrint's pages to the ui preview. Header strings are read once into
 * Texts, so all three pages print the same values. Form 1 adds a framed goods table through
 * sizeRows, fed by the goods rows as master data; the other forms put the goods into one text
 * block of the title band.
 */
#include "billprint.h"

#include "printkit.h"

#include <QDate>
#include <QDateTime>

namespace qv::bll {

using namespace qv::report;
using qv::cmd::addExpr;
using qv::cmd::addFixed;
using qv::cmd::fieldNumber;
using qv::cmd::fieldText;

namespace {

const QString kArial = QStringLiteral("Arial");
// The column widths in sizeRows, 50+30+30+40+40, add up to this width.
constexpr double kWidth = 190; // A4 inside the margins

QFont plain(double pt = 9) { return qv::cmd::printFont(kArial, pt); }
QFont bold(double pt = 9) { return qv::cmd::printFont(kArial, pt, true); }

// Literals are decoded as UTF-8, so the № sign and the curly quotes in them come out right.
QString s(const char *utf8) { return QString::fromUtf8(utf8); }

Band band(double h)
{
    Band b;
    b.height = h;
    return b;
}

// A caption with its value below it.
void captioned(Band &b, double x, double y, double w, double h, const QString &caption, const QString &value)
{
    // The caption takes the top 4 units and the value the rest: a 26-high Shipper box gets a value
    // box 22 high, starting 4 below the caption.
    addFixed(b, {x, y, w, 4}, caption, bold(8)).keepWithNext = true;
    addFixed(b, {x, y + 4, w, h - 4}, value, plain());
}

struct Texts
{
    QString number, refNo, shipper, consignee, vessel, loadPort, dischargePort, notify, marked, freight,
        charterDate, originals, placeOfIssue, date;
};

Texts textsOf(const ClientDataSet &h, bool fullDate)
{
    Texts t;
    t.number = fieldText(h, s("bllNumber"));
    t.refNo = fieldText(h, s("bllRefNo"));
    t.shipper = fieldText(h, s("bllShipper"));
    t.consignee = fieldText(h, s("bllConsignee"));
    // The vessel is quoted once here, so both "MASTER OF M/V" lines and the packing list's vessel
    // boxes show the name in quotes, e.g. ALFA becomes "ALFA".
    t.vessel = QLatin1Char('"') + fieldText(h, s("vessel_ename")) + QLatin1Char('"');
    t.loadPort = fieldText(h, s("loadPort_descr"));
    t.dischargePort = fieldText(h, s("dischargePort_descr"));
    t.notify = fieldText(h, s("bllNotifyAddress"));
    t.marked = fieldText(h, s("bllMarked"));
    // Upper-cased for the bold freight line: "freight prepaid" prints as "FREIGHT PREPAID".
    t.freight = fieldText(h, s("freightPay_type")).toUpper();
    t.charterDate = fieldText(h, s("freightChapterParty_date"));
    t.originals = fieldText(h, s("numberOfOriginal"));
    t.placeOfIssue = fieldText(h, s("placeOfIssue"));
    // Without an active, non-empty header the date is a null variant, which dateText turns into an
    // empty string.
    t.date = dateText(h.isActive() && !h.isEmpty() ? h.value(s("dateOfIssue")) : QVariant(), fullDate);
    return t;
}

// The bill page without its goods rows: everything down to the goods text.
Band billTitle(const Texts &t, const QString &goods, bool standard)
{
    // Down to the page footer; a longer goods text goes on over the next page.
    Band b = band(180);
    addFixed(b, {0, 0, 110, 5}, s("CODE NAME: \"CONGENBILL\". EDITION 1994"), plain(8));
    addFixed(b, {110, 0, 80, 6}, s("BILL OF LADING B/L NO. ") + t.number, bold(10));
    addFixed(b, {110, 6, 80, 5}, s("TO BE USED WITH CHARTER-PARTIES"), plain(8));
    addFixed(b, {110, 11, 60, 5}, s("REFERENCE № SO ") + t.refNo, plain(8));
    addFixed(b, {170, 11, 20, 5}, s("Page 2"), plain(8), Qt::AlignRight | Qt::AlignTop);
    captioned(b, 0, 18, 110, 26, s("Shipper"), t.shipper);
    captioned(b, 0, 44, 110, 26, s("Consignee"), t.consignee);
    captioned(b, 110, 44, 80, 26, s("Notify"), t.notify);
    captioned(b, 0, 70, 60, 10, s("Vessel"), t.vessel);
    captioned(b, 60, 70, 50, 10, s("Port of Loading"), t.loadPort);
    captioned(b, 0, 80, 110, 10, s("Port of Discharge"), t.dischargePort);
    addFixed(b, {0, 92, 120, 4}, s("Shipper's description of goods"), bold(8)).keepWithNext = true;
    // Standard forms carry the whole goods text in an 80-high box: 97+80 = 177 fits the 180-high
    // band.
    if (standard) {
        addFixed(b, {120, 92, 70, 4}, s("Gross weight                 Net weight"), bold(8)).keepWithNext = true;
        addFixed(b, {0, 97, kWidth, 80}, goods, plain());
    } else {
        // The sizes form holds only the one-line description, so the band shrinks to 110 (97+12 =
        // 109) and the goods table follows it.
        b.height = 110;
        addFixed(b, {0, 97, kWidth, 12}, goods, plain());
    }
    return b;
}

Band billFooter(const Texts &t)
{
    // This band serves as the page footer; its lowest line ends at 76+5 = 81, inside the 95-high
    // band.
    Band b = band(95);
    addFixed(b, {0, 0, 60, 5}, s("Signature"), plain(8));
    addFixed(b, {60, 0, 130, 8},
             s("(of which on deck at  Shipper’s risk;  The Carrier   not  being   responsible  for loss   or damage  "
               "howsoever arising)"),
             plain(7));
    addFixed(b, {0, 10, 60, 5}, s("CLEAN ON BOARD"), bold(10));
    addFixed(b, {0, 15, 60, 5}, t.freight, bold(9));
    addFixed(b, {0, 22, 95, 10}, s("Freight payable as per"), plain(8));
    addFixed(b, {0, 27, 95, 5}, s("CHARTER-PARTY dated"), plain(8));
    addFixed(b, {40, 27, 55, 5}, t.charterDate, plain(8));
    addFixed(b, {0, 33, 95, 5}, s("FREIGHT ADVANCE"), bold(8));
    addFixed(b, {0, 38, 95, 5}, s("Received on account of freight: .........................................."), plain(8));
    addFixed(b, {0, 44, 95, 5}, s("Time used for loading days ................... hours ..................."), plain(8));
    addFixed(b, {95, 10, 95, 34},
             s("SHIPPED at the Port of Loading in apparent good order and condition on board the Vessel for carriage to "
               "the Port of Discharge or so near thereto as she may safely get the goods specified above. Weight, "
               "measure, quality, condition, contents and value unknown. In WITNESS whereof the Master or Agent of the "
               "said Vessel has signed the number of Bills of Lading indicated below all of this tenor and date, any one "
               "of which being accomplished the other shall be void FOR CONDITIONS OF CARRIAGE SEE OVERLE"),
             plain(7));
    addFixed(b, {95, 46, 45, 5}, s("Freight payable at"), plain(8));
    addFixed(b, {140, 46, 50, 5}, s("Number of original Bs/L"), plain(8));
    addFixed(b, {140, 51, 50, 5}, t.originals, plain(8));
    addFixed(b, {95, 57, 95, 5}, s("Place and date of issue"), plain(8));
    // Eleven spaces separate the place of issue from the date text.
    addFixed(b, {95, 62, 95, 5}, t.placeOfIssue + QString(11, QLatin1Char(' ')) + t.date, plain(9));
    addFixed(b, {95, 70, 95, 5}, s("MASTER OF M/V ") + t.vessel, bold(9));
    // Nothing fills the master's name: the captain signs by hand.
    addFixed(b, {95, 76, 95, 5}, s("CAPTAIN: "), bold(9));
    return b;
}

// The top of a packing list, down to the goods block.
Band packingTitle(const Texts &t, const QString &copy, const QString &block, bool standard)
{
    // For standard forms the block ends at 73+100 = 173 of 175. For the sizes form it ends at
    // 73+25 = 98 of 100, and the goods table follows.
    Band b = band(standard ? 175 : 100);
    captioned(b, 0, 0, 110, 26, s("Shipper"), t.shipper);
    addFixed(b, {110, 0, 80, 8}, s("P A C K I N G    L I S T"), bold(12), Qt::AlignHCenter | Qt::AlignTop);
    addFixed(b, {110, 9, 80, 6}, copy, bold(11), Qt::AlignHCenter | Qt::AlignTop);
    captioned(b, 0, 26, 110, 26, s("Consignee"), t.consignee);
    captioned(b, 110, 26, 80, 26, s("Notify"), t.notify);
    addFixed(b, {0, 53, 60, 4}, s("Transport document"), bold(8)).keepWithNext = true;
    addFixed(b, {0, 57, 60, 5}, s("M/V ") + t.vessel, plain());
    addFixed(b, {60, 53, 50, 4}, s("Vessel"), bold(8)).keepWithNext = true;
    addFixed(b, {60, 57, 50, 5}, t.vessel, plain());
    addFixed(b, {110, 53, 80, 10}, s("BILL OF LADING B/L NO. ") + t.number + s("  dated ") + t.date, plain());
    addFixed(b, {0, 64, 130, 4}, s("Marks and numbers              Description of goods"), bold(8)).keepWithNext = true;
    addFixed(b, {130, 64, 20, 8}, s("Type of\npackages"), bold(8));
    addFixed(b, {150, 64, 15, 8}, s("Package\nNos"), bold(8));
    addFixed(b, {165, 64, 25, 4}, s("Gross/Net weight"), bold(8));
    // block holds packingBlock's text for standard forms and the one-line goods text for the sizes
    // form.
    addFixed(b, {0, 73, kWidth, standard ? 100.0 : 25.0}, block, plain());
    return b;
}

Band packingSummary()
{
    Band b = band(60);
    // "PACKING LIST" stands out in bold inside the sentence.
    b.addRuns({0, 2, kWidth, 5},
              {{s("It is hereby certified that the quality of goods mentioned in this "), plain()},
               {s("PACKING LIST"), bold()},
               {s(" is in conformity with"), plain()}});
    addFixed(b, {0, 7, kWidth, 5}, s("the standards and specifications and the goods may be exported."), plain());
    addFixed(b, {0, 12, kWidth, 5}, QString(), plain());
    addFixed(b, {0, 17, kWidth, 5},
             s("Quality characteristics of goods are in exactly accordance with plant’s specifications."), plain());
    addFixed(b, {0, 27, 100, 5}, s("On behalf of Shipper"), plain());
    addFixed(b, {0, 32, 100, 5}, s("“KORSAVIANTA” LLC."), bold());
    addFixed(b, {0, 37, 100, 5}, s("OSTRALEVSK SEA TRADE PORT"), plain());
    return b;
}

// The goods rows with sizes: titles, one row per goods line, totals hidden for one row.
void sizeRows(Report &r, bool inTonnes, const QString &marked)
{
    const double w[] = {50, 30, 30, 40, 40};
    const QStringList titles = {s("SIZE, MM"), s("NO. OF BUNDLES"), s("NO. OF PCS"), s("GROSS WT, MT"), s("NET WT, MT")};
    // Weights are kilograms, and the bill divides them by 1000: 1234567 kg prints as 1 234.567
    // there and as 1 234 567.000 on the packing lists.
    const double div = inTonnes ? 1000.0 : 1.0;

    Group all;
    // Every row gets the same empty key, so all goods rows fall into one group. That group's
    // header of framed column titles is set to repeat.
    all.key = [](const Context &) { return QString(); };
    Band head = band(6);
    double x = 0;
    for (int i = 0; i < 5; ++i) {
        TextObject &t = addFixed(head, {x, 0, w[i], 6}, titles[i], bold(8), Qt::AlignCenter);
        t.frame = Frame::all();
        x += w[i];
    }
    all.header = head;
    all.repeatHeader = true;

    Band foot = band(12);
    // The marks line prints at the top of the footer, above the totals row at y 6.
    addFixed(foot, {0, 0, kWidth, 5}, marked, plain());
    // The totals and their label show only for more than one row; with one row or none, those
    // framed cells print empty text.
    auto shown = [](const Context &c) { return c.count() > 1; };
    // "TOTAL:" goes with its sums.
    TextObject &label =
        addExpr(foot, {0, 6, w[0], 5}, [shown](const Context &c) { return shown(c) ? s("TOTAL:") : QString(); }, bold());
    label.frame = Frame::all();
    // A field without a value counts as 0 in the sums and the rows.
    const auto numText = [](const QVariant &v) { return hasNoValue(v) ? 0.0 : v.toDouble(); };
    x = w[0];
    const QStringList counts = {s("packageCount"), s("packetCount")};
    for (int i = 0; i < 2; ++i) {
        const QString f = counts[i];
        TextObject &t = addExpr(
            foot, {x, 6, w[i + 1], 5},
            [f, shown, numText](const Context &c) {
                // Counts go through formatValue with no format; e.g. packet counts of 10 and 20
                // total 30.
                return shown(c) ? formatValue(numText(c.sum(f)), QString()) : QString();
            },
            bold(), Qt::AlignRight | Qt::AlignTop);
        t.number = true;
        t.frame = Frame::all();
        x += w[i + 1];
    }
    const QStringList weights = {s("weightGross"), s("weigthNett")};
    for (int i = 0; i < 2; ++i) {
        const QString f = weights[i];
        TextObject &t = addExpr(
            foot, {x, 6, w[i + 3], 5},
            [f, div, shown, numText](const Context &c) {
                // E.g. gross weights of 2000 + 1234567 = 1236567 kg give 1 236.567 in tonnes.
                return shown(c) ? groupedText(numText(c.sum(f)) / div) : QString();
            },
            bold(), Qt::AlignRight | Qt::AlignTop);
        t.number = true;
        t.frame = Frame::all();
        x += w[i + 3];
    }
    all.footer = foot;
    r.groups.push_back(all);

    Band line = band(5);
    x = 0;
    // Bracketed field names are filled per row with that row's value, e.g. 20x200.
    TextObject &size = line.addText({x, 0, w[0], 5}, s("[cargoSizeS]"), plain());
    size.frame = Frame::all();
    x += w[0];
    for (int i = 0; i < 2; ++i) {
        TextObject &t = line.addText({x, 0, w[i + 1], 5}, QLatin1Char('[') + counts[i] + QLatin1Char(']'), plain(),
                                     Qt::AlignRight | Qt::AlignTop);
        t.frame = Frame::all();
        x += w[i + 1];
    }
    for (int i = 0; i < 2; ++i) {
        const QString f = weights[i];
        // Weights use expressions rather than brackets, so each row can be divided and grouped
        // like the totals.
        TextObject &t = addExpr(
            line, {x, 0, w[i + 3], 5}, [f, div, numText](const Context &c) { return groupedText(numText(c.value(f)) / div); },
            plain(), Qt::AlignRight | Qt::AlignTop);
        t.number = true;
        t.frame = Frame::all();
        x += w[i + 3];
    }
    // This band prints once per row of r.master, which preparePrint fills from the goods before
    // calling sizeRows.
    r.masterData = line;
}

Report pageReport(const QString &name)
{
    Report r;
    r.name = name;
    return r;
}

} // namespace

QString headerSql(const QString &catalog, const QString &id)
{
    // The id text is appended as it is: catalog frwd and id 5 give "exec frwd.dbo.expBllHeader_prn
    // @bll_id =5".
    return qv::cmd::procCall(catalog, s("expBllHeader_prn"), s("@bll_id =") + id);
}

QString goodsSql(const QString &catalog, const QString &id)
{
    return qv::cmd::procCall(catalog, s("expBllGoods_prn"), s("@bll_id =") + id);
}

QString dateText(const QVariant &dateOfIssue, bool fullDate)
{
    // A null or absent date gives an empty string, and so does a value that does not convert to a
    // valid date.
    if (hasNoValue(dateOfIssue))
        return QString();
    // A date-time keeps only its date part, and any time of day is dropped.
    const QDate d = dateOfIssue.typeId() == QMetaType::QDateTime ? dateOfIssue.toDateTime().date() : dateOfIssue.toDate();
    if (!d.isValid())
        return QString();
    // The full form prints day.month.year. The short form drops the day but keeps its leading
    // point, so the day can be written in by hand.
    return d.toString(fullDate ? s("dd.MM.yyyy") : s(".MM.yyyy"));
}

QString tonnesText(double kilograms)
{
    // No digit is forced before the point: 0.5 t prints as ".500".
    QString t = QString::number(kilograms / 1000.0, 'f', 3);
    if (t.startsWith(QLatin1String("0.")))
        t.remove(0, 1);
    else if (t.startsWith(QLatin1String("-0.")))
        t.remove(1, 1);
    return t;
}

QString groupedText(double value)
{
    // The result is trimmed of surrounding spaces: 1234567.891 prints as 1 234 567.891 and 0 as
    // 0.000.
    return formatNumber(value, s("### ### ##0.000")).trimmed();
}

QString goodsText(const ClientDataSet &header, const ClientDataSet &cargo, int form)
{
    // Reads the cargo's current row; preparePrint moves it to the first row beforehand.
    const QString descr = fieldText(cargo, s("goodsDescr"));
    // The sizes form keeps only the trimmed description plus a newline, e.g. "STEEL COILS\n".
    if (form == 1)
        return descr.trimmed() + QLatin1Char('\n');
    // Trimming before the two newlines drops edge blanks, such as the leading newlines when the
    // description is empty.
    QString text = (descr + s("\n\n") + fieldText(cargo, s("packageCount")) + s("  ")
                    + fieldText(cargo, s("package_ename")))
                       .trimmed()
                   + s("\n\n");
    // Form 2 prints gross and net weight on two lines. Any other form prints the gross weight with
    // the unit, e.g. 12.346  MT.
    if (form == 2)
        text += tonnesText(fieldNumber(cargo, s("weightGross"))) + s("  MT, GROSS\n")
                + tonnesText(fieldNumber(cargo, s("weigthNett"))) + s("  MT, NET");
    else
        text += tonnesText(fieldNumber(cargo, s("weightGross"))) + s("  ") + fieldText(cargo, s("unitOfQuantity"));
    const QString marked = fieldText(header, s("bllMarked"));
    // Marks are added only when they are not blank, so a mark of spaces adds nothing; the trim
    // then drops trailing blanks.
    if (!marked.trimmed().isEmpty())
        text = (text + s("\n\n") + marked).trimmed();
    return text;
}

QString packingBlock(const ClientDataSet &header, const ClientDataSet &cargo)
{
    // Unlike goodsText, this uses single spaces, is never trimmed and always appends the marks.
    // When the marks are empty, it leaves a trailing blank line.
    return fieldText(cargo, s("goodsDescr")) + s("\n\n") + fieldText(cargo, s("packageCount")) + QLatin1Char(' ')
           + fieldText(cargo, s("package_ename")) + s("\n\n") + tonnesText(fieldNumber(cargo, s("weightGross")))
           + QLatin1Char(' ') + fieldText(cargo, s("unitOfQuantity")) + s("\n\n") + fieldText(header, s("bllMarked"));
}

PreparedReport preparePrint(ClientDataSet &header, ClientDataSet &cargo, const PrintOptions &options,
                            const TextMeasurer &measure)
{
    // Texts, the goods text and the packing block all read the current rows, so the first header
    // row and the first goods row fill them.
    header.first();
    cargo.first();
    // Form 1 is the sizes form; every other value, 0 and 2 included, counts as standard.
    const bool standard = options.form != 1;
    const Texts t = textsOf(header, options.fullDate);
    const QString goods = goodsText(header, cargo, options.form);

    Report bill = pageReport(s("Коносамент ") + t.number);
    bill.reportTitle = billTitle(t, goods, standard);
    bill.pageFooter = billFooter(t);
    // Only the sizes form lists every goods row, and the bill shows their weights in tonnes.
    if (!standard) {
        bill.master = rowsOf(cargo);
        sizeRows(bill, true, t.marked);
    }
    // The bill's pages come first, and each packing list is appended after them, ORIGINAL before
    // COPY.
    PreparedReport pages = prepare(bill, measure);

    for (const QString &copy : {s("ORIGINAL"), s("COPY")}) {
        Report list = pageReport(s("Packing list ") + copy);
        list.reportTitle = packingTitle(t, copy, standard ? packingBlock(header, cargo) : goods, standard);
        if (!standard) {
            list.master = rowsOf(cargo);
            sizeRows(list, false, t.marked);
        }
        Band end = packingSummary();
        // The date goes under the signature lines, which end at 37+5 = 42.
        addFixed(end, {0, 42, 100, 5}, s("Date:     ") + t.date, plain());
        list.summary = end;
        appendPages(pages, prepare(list, measure));
    }
    return pages;
}

void execute(int32_t cmd, IQvUnknown *folder, PrintUi &ui, const TextMeasurer &measure)
{
    // Any other command returns before the folder is touched.
    if (cmd != cmdDocPrint)
        return;
    qv::cmd::CommandFolder f(folder);
    if (!f.isValid())
        return;
    ClientDataSet selected, header, cargo;
    if (!f.loadSelected(selected) || selected.isEmpty())
        return;
    // Only the first selected row is printed, however many rows are selected.
    selected.first();
    const QString id = qv::cmd::keyText(selected.value(s("bll_id")));
    // The header is read first, and a failure there skips the goods read. Either failure ends the
    // command before the dialog opens.
    if (!f.open(headerSql(f.catalog(), id), header) || !f.open(goodsSql(f.catalog(), id), cargo))
        return;
    // A dialog closed without printing yields no options, and then nothing is previewed.
    const std::optional<PrintOptions> options = ui.askOptions();
    if (!options)
        return;
    ui.preview(preparePrint(header, cargo, *options, measure));
}

} // namespace qv::bll
