#include "cargoprints.h"

#include <QDate>

namespace qv::cargo {

using namespace qv::report;

namespace {

const QString kSum = QStringLiteral("### ### ### ###.###");
const QString kSum0 = QStringLiteral("### ### ### ##0.###");

QFont font(double pt, bool bold = false, bool italic = false)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(pt);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

struct Cell
{
    double width;
    QString text;                 // template
    QString format = QString();
    bool right = false;
    bool hideZeros = false;
    Aggregate aggregate = Aggregate::None;
    QString field = QString();
};

// One row of framed cells from the left edge.
void row(Band &band, double y, double h, const std::vector<Cell> &cells, const QFont &f, bool stretch = false,
         bool center = false)
{
    double x = 0;
    for (const Cell &c : cells) {
        TextObject &t = band.addText(QRectF(x, y, c.width, h), c.text, f,
                                     (center ? Qt::AlignHCenter : c.right ? Qt::AlignRight : Qt::AlignLeft)
                                         | (center ? Qt::AlignVCenter : Qt::AlignTop));
        t.format = c.format;
        t.hideZeros = c.hideZeros;
        t.aggregate = c.aggregate;
        t.field = c.field;
        t.frame = Frame::all();
        t.stretch = stretch;
        x += c.width;
    }
}

Cell sumCell(double w, const QString &field, const QString &format = kSum, bool hideZeros = true)
{
    Cell c{w, QString(), format, true, hideZeros, Aggregate::Sum, field};
    return c;
}

Band band(double h)
{
    Band b;
    b.height = h;
    return b;
}

} // namespace

report::Rows printHeader()
{
    report::Rows r;
    r.fields = {QStringLiteral("workPlace_id"), QStringLiteral("headerLine1"), QStringLiteral("headerLine2")};
    r.rows.push_back({1, QStringLiteral("ОАО \"БГК\""), QStringLiteral(" ")});
    return r;
}

// ---------------------------------------------------------------- shipment

Report shipmentPrint(ClientDataSet &otchet, ClientDataSet &title)
{
    Report r;
    r.name = QStringLiteral("Сведения о погрузке судна");
    r.landscape = true;
    r.master = rowsOf(otchet);
    r.sources[QStringLiteral("Title")] = rowsOf(title);
    r.sources[QStringLiteral("cds")] = printHeader();
    const double w[] = {30, 15, 35, 35, 40, 20, 17, 15, 17, 17, 18, 18};

    Band head = band(32);
    head.addText(QRectF(197, 0, 80, 5), QStringLiteral("Лист: [Page#] / [TotalPages#]"), font(9, true), Qt::AlignRight);
    head.addText(QRectF(0, 6, 277, 6), QStringLiteral("Сведения о погрузке судна [Title.sudno]"), font(12, true),
                 Qt::AlignHCenter).format = QStringLiteral("dd.mm.yyyy");
    head.addText(QRectF(0, 12, 277, 6), QStringLiteral("приход: [Title.Date]  отход: [Title.DateEnd]"), font(11, true),
                 Qt::AlignHCenter).format = QStringLiteral("dd.mm.yyyy");
    const QStringList heads = {"Порт\nназначения", "№ ПП",  "Клиент", "Грузоот-\nправитель", "Груз", "Марка",
                               "Размер",           "Упа-\nковка", "Мест",  "Штук", "Нетто\n(кг)", "Брутто\n(кг)"};
    std::vector<Cell> headCells;
    for (int i = 0; i < heads.size(); ++i)
        headCells.push_back({w[i], heads[i]});
    row(head, 20, 10, headCells, font(8, true), false, true);
    r.pageHeader = head;

    Band data = band(5);
    const QStringList fields = {"dischargePort_descr", "loadOrder_number", "frwdAgrClient_rname", "shipper_rsname",
                                "cstmCargoDescr",      "cargoMark",        "CargoSizeS",          "UPAK"};
    std::vector<Cell> cells;
    for (int i = 0; i < fields.size(); ++i)
        cells.push_back({w[i], '[' + fields[i] + ']'});
    const QStringList sums = {"rsltPkgCnt", "rsltPktCnt", "rsltWghtNt", "rsltWghtGr"};
    for (int i = 0; i < sums.size(); ++i)
        cells.push_back({w[8 + i], '[' + sums[i] + ']', kSum, true, true});
    row(data, 0, 5, cells, font(8), true);
    r.masterData = data;

    auto totals = [&](const QString &caption) {
        Band b = band(6);
        double textWidth = 0;
        for (int i = 0; i < 8; ++i)
            textWidth += w[i];
        std::vector<Cell> c{{textWidth, caption}};
        for (int i = 0; i < sums.size(); ++i)
            c.push_back(sumCell(w[8 + i], sums[i]));
        row(b, 0, 6, c, font(8, true));
        return b;
    };
    Group port;
    port.keyField = QStringLiteral("dischargePort_descr");
    port.footer = totals(QStringLiteral("Итого по порту:"));
    r.groups.push_back(port);
    r.summary = totals(QStringLiteral("ИТОГО ПО СУДНУ (ОТЧЕТУ):"));
    return r;
}

// ---------------------------------------------------------------- declaration lists

namespace {

Band listTitle(double width)
{
    Band t = band(14);
    t.addText(QRectF(0, 0, width, 6), QStringLiteral("Перечень деклараций на груз "), font(12, true), Qt::AlignHCenter);
    TextObject &second =
        t.addText(QRectF(0, 6, width, 6), QString(), font(11, true), Qt::AlignHCenter);
    second.stretch = true;
    second.expr = [](const Context &c) {
        return c.source(QStringLiteral("Title"), QStringLiteral("Cargo")).toString() + QStringLiteral(" погруженный на тх \"")
            + c.source(QStringLiteral("Decl"), QStringLiteral("vehicle_ename")).toString() + QStringLiteral("\", по поручениям № ")
            + c.source(QStringLiteral("Title"), QStringLiteral("SpPoruch")).toString();
    };
    return t;
}

} // namespace

Report declarationListPrint(ClientDataSet &decl, ClientDataSet &title, bool byBill)
{
    Report r;
    r.name = QStringLiteral("Перечень деклараций на груз");
    r.decimalPoint = u',';
    r.landscape = true;
    r.master = rowsOf(decl);
    r.sources[QStringLiteral("Title")] = rowsOf(title);
    r.sources[QStringLiteral("Decl")] = r.master;
    r.sources[QStringLiteral("cds")] = printHeader();

    const double billW = 30, declW = 35;
    Band t = listTitle(273);
    const double y = 16;
    std::vector<Cell> top;
    if (byBill)
        top = {{billW, "Конос, дата"}, {declW, "№ ДТ"}};
    else
        top = {{declW, "№ ДТ"}, {billW, "Конос, дата"}};
    top.push_back({20, "номер вагона"});
    top.push_back({20, "номер ЖДН"});
    top.push_back({18, "Марка"});
    row(t, y, 12, top, font(8, true), false, true);
    double x = billW + declW + 58;
    for (const char *block : {"числится по документам", "отгружено на т/х", "остаток "}) {
        TextObject &b = t.addText(QRectF(x, y, 50, 6), QString::fromUtf8(block), font(8, true), Qt::AlignCenter);
        b.frame = Frame::all();
        double cx = x;
        for (const auto &[wd, cap] : {std::pair{14.0, "мест"}, std::pair{18.0, "нетто, кг"}, std::pair{18.0, "брутто, кг"}}) {
            TextObject &s = t.addText(QRectF(cx, y + 6, wd, 6), QString::fromUtf8(cap), font(8, true), Qt::AlignCenter);
            s.frame = Frame::all();
            cx += wd;
        }
        x += 50;
    }
    t.height = y + 12;
    r.reportTitle = t;

    // The bill is shown on the first line of a new bill (and, by declaration, of a
    // new declaration), and again on the first line of every page.
    Cell bill{billW, QString()};
    Band data = band(5);
    std::vector<Cell> cells;
    Cell declCell{declW, QStringLiteral("[cstmDocNumber]")};
    if (byBill)
        cells = {bill, declCell};
    else
        cells = {declCell, bill};
    cells.push_back({20, "[carrierNumber]"});
    cells.push_back({20, "[waybillNumber]"});
    cells.push_back({18, "[cargoMark]"});
    const QStringList nums = {"exsPkgCnt", "exsWghtNt", "exsWghtGr", "loiPkgCnt", "loiWghtNt",
                              "loiWghtGr", "osPg",      "osNt",      "osGr"};
    const double nw[] = {14, 18, 18};
    for (int i = 0; i < nums.size(); ++i) {
        const bool formatted = i >= 6;
        const bool blankZero = i >= 5;
        cells.push_back({nw[i % 3], '[' + nums[i] + ']', formatted ? kSum : QString(), true, blankZero});
    }
    row(data, 0, 5, cells, font(8), true);
    const int billIndex = byBill ? 0 : 1;
    const int declIndex = byBill ? 1 : 0;
    data.texts[size_t(declIndex)].font = font(8, true);
    data.texts[size_t(declIndex)].suppressRepeated = true;
    data.texts[size_t(billIndex)].expr = [byBill](const Context &c) {
        const QString b = c.value(QStringLiteral("bllNumber")).toString();
        const QString key = byBill ? b : c.value(QStringLiteral("cstmDocNumber")).toString() + '\x1f' + b;
        if (c.var(QStringLiteral("billPage")).toInt() == c.page && c.var(QStringLiteral("billKey")).toString() == key)
            return QString();
        c.setVar(QStringLiteral("billPage"), c.page);
        c.setVar(QStringLiteral("billKey"), key);
        // An item with no bill, or a bill with no date, prints what there is, without a lone comma.
        QStringList parts{b.trimmed(), formatValue(c.value(QStringLiteral("bllDateOfIssue")), QStringLiteral("dd.mm.yy"))};
        parts.removeAll(QString());
        return parts.join(QStringLiteral(", "));
    };
    r.masterData = data;

    auto totals = [&](const QString &caption, const QFont &f) {
        Band b = band(6);
        std::vector<Cell> c{{billW + declW + 58, caption}};
        for (int i = 0; i < nums.size(); ++i)
            c.push_back(sumCell(nw[i % 3], nums[i], i >= 6 ? kSum : QString(), i >= 5));
        row(b, 0, 6, c, f);
        return b;
    };
    if (byBill) {
        Group g;
        g.keyField = QStringLiteral("bllNumber");
        g.footer = totals(QStringLiteral("Итого по Коносаменту:"), font(8, true));
        r.groups.push_back(g);
    }
    Group d;
    d.keyField = QStringLiteral("cstmDocNumber");
    d.footer = totals(QStringLiteral("Итого по ДТ:"), font(8, true, true));
    r.groups.push_back(d);

    Band sum = totals(QStringLiteral("Всего судовая партия:"), font(8, true));
    sum.addText(QRectF(0, 8, 180, 5), QStringLiteral("Код товара: [Title.SpTnVed]"), font(9));
    sum.addText(QRectF(193, 8, 80, 5), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" г."),
                font(9), Qt::AlignRight);
    sum.height = 14;
    r.summary = sum;
    return r;
}

Report dtListPrint(ClientDataSet &dt, ClientDataSet &title, ClientDataSet &decl)
{
    Report r;
    r.name = QStringLiteral("Список ДТ");
    r.decimalPoint = u',';
    r.master = rowsOf(dt);
    r.sources[QStringLiteral("Title")] = rowsOf(title);
    r.sources[QStringLiteral("Decl")] = rowsOf(decl);
    r.sources[QStringLiteral("cds")] = printHeader();

    Band t = listTitle(190);
    const double y = 16;
    row(t, y, 12, {{40, "ДТ"}, {30, "вагоны"}}, font(8, true), false, true);
    double x = 70;
    for (const char *goods : {"товар 1", "товар 2"}) {
        TextObject &g = t.addText(QRectF(x, y, 60, 6), QString::fromUtf8(goods), font(8, true), Qt::AlignCenter);
        g.frame = Frame::all();
        for (const char *cap : {"шт", "брутто", "нетто"}) {
            TextObject &s = t.addText(QRectF(x, y + 6, 20, 6), QString::fromUtf8(cap), font(8, true), Qt::AlignCenter);
            s.frame = Frame::all();
            x += 20;
        }
    }
    t.height = y + 12;
    r.reportTitle = t;

    const QStringList nums = {"m1", "b1", "n1", "m2", "b2", "n2"};
    Band data = band(5);
    std::vector<Cell> cells{{40, "[DT]"}, {30, "[vagon]"}};
    for (const QString &n : nums)
        cells.push_back({20, '[' + n + ']', kSum, true, true});
    row(data, 0, 5, cells, font(8), true);
    data.texts[0].font = font(8, true);
    data.texts[0].suppressRepeated = true;
    r.masterData = data;

    auto totals = [&](const QString &caption) {
        Band b = band(6);
        std::vector<Cell> c{{70, caption}};
        for (const QString &n : nums)
            c.push_back(sumCell(20, n));
        row(b, 0, 6, c, font(8, true));
        return b;
    };
    Group g;
    g.keyField = QStringLiteral("DT");
    g.footer = totals(QStringLiteral("Итого по ДТ:  "));
    r.groups.push_back(g);
    Band sum = totals(QStringLiteral("Итого по судну:"));
    sum.addText(QRectF(0, 8, 190, 5), QStringLiteral("Код товара: [Title.SpTnVed]"), font(9));
    sum.height = 14;
    r.summary = sum;
    return r;
}

// ---------------------------------------------------------------- balance

Report balancePrint(ClientDataSet &otchet, ClientDataSet &title)
{
    Report r;
    r.name = QStringLiteral("Баланс по ДТ");
    r.decimalPoint = u',';
    r.master = rowsOf(otchet);
    r.sources[QStringLiteral("Title")] = rowsOf(title);
    r.sources[QStringLiteral("cds")] = printHeader();
    r.variables[QStringLiteral("num")] = 1;
    r.variables[QStringLiteral("accGr")] = 0.0;
    r.variables[QStringLiteral("accNt")] = 0.0;
    const double w[] = {10, 40, 22, 22, 22, 22, 26, 26};

    Band head = band(40);
    head.addText(QRectF(0, 0, 120, 5), QStringLiteral("[cds.headerLine1]"), font(9, true));
    head.addText(QRectF(120, 0, 70, 5), QStringLiteral("Лист: [Page#] / [TotalPages#]"), font(9), Qt::AlignRight);
    head.addText(QRectF(0, 7, 190, 6), QStringLiteral("Баланс по [Title.sudno]"), font(12, true), Qt::AlignHCenter);
    TextObject &period = head.addText(QRectF(0, 13, 190, 5), QString(), font(10), Qt::AlignHCenter);
    period.expr = [](const Context &c) {
        const QString s = c.source(QStringLiteral("Title"), QStringLiteral("DatStart")).toString();
        if (s.isEmpty())
            return QString();
        return QStringLiteral("с ") + s + QStringLiteral(" по ")
            + c.source(QStringLiteral("Title"), QStringLiteral("DatEnd")).toString();
    };
    head.addText(QRectF(0, 20, 98, 5), QStringLiteral("Приход по ДТ:"), font(9, true), Qt::AlignRight);
    for (const auto &[x, f] : {std::pair{138.0, "Brutto"}, std::pair{164.0, "Netto"}}) {
        TextObject &t = head.addText(QRectF(x, 20, 26, 5), QStringLiteral("[Title.%1]").arg(QString::fromLatin1(f)),
                                     font(9, true), Qt::AlignRight);
        t.format = kSum0;
        t.hideZeros = true;
    }
    const QStringList heads = {"№\nп/п", "Судно", "Приход", "Уход", "№ ПП", "Дата ПП", "Брутто (кг)", "Нетто (кг)"};
    std::vector<Cell> hc;
    for (int i = 0; i < heads.size(); ++i)
        hc.push_back({w[i], heads[i]});
    row(head, 28, 10, hc, font(8, true), false, true);
    r.pageHeader = head;

    Band data = band(5);
    const QString d = QStringLiteral("dd.mm.yyyy");
    row(data, 0, 5,
        {{w[0], "[num]"}, {w[1], "[vessel_ename]"}, {w[2], "[arive_date]", d}, {w[3], "[sailing_date]", d},
         {w[4], "[loadOrder_number]"}, {w[5], "[loadOrder_date]", d}, {w[6], "[WeightGross]", kSum0, true},
         {w[7], "[WeightNett]", kSum0, true}},
        font(8), true);
    for (int i = 0; i < 4; ++i)
        data.texts[size_t(i)].suppressRepeated = true;
    r.masterData = data;

    const double textW = w[0] + w[1] + w[2] + w[3] + w[4] + w[5];
    auto remainder = [](const char *titleField, const char *acc) {
        return [titleField, acc](const Context &c) {
            const double rest = c.source(QStringLiteral("Title"), QString::fromLatin1(titleField)).toDouble()
                - c.var(QString::fromLatin1(acc)).toDouble();
            return formatNumber(rest, QStringLiteral("### ### ### ##0.###")).replace(u'.', u',');
        };
    };
    Group voyage;
    voyage.keyField = QStringLiteral("arive_date");
    Band foot = band(12);
    row(foot, 0, 6, {{textW, "Итого по рейсу:"}, sumCell(w[6], "WeightGross", kSum, false), sumCell(w[7], "WeightNett", kSum0, false)},
        font(8, true));
    row(foot, 6, 6, {{textW, "Остаток после рейса:"}, {w[6], QString(), QString(), true}, {w[7], QString(), QString(), true}},
        font(8, true));
    foot.texts[4].expr = remainder("Brutto", "accGr");
    foot.texts[5].expr = remainder("Netto", "accNt");
    foot.texts[4].number = foot.texts[5].number = true;
    foot.beforePrint = [](Context &c) {
        c.setVar(QStringLiteral("accGr"), c.var(QStringLiteral("accGr")).toDouble() + c.sum(QStringLiteral("WeightGross")).toDouble());
        c.setVar(QStringLiteral("accNt"), c.var(QStringLiteral("accNt")).toDouble() + c.sum(QStringLiteral("WeightNett")).toDouble());
    };
    foot.afterPrint = [](Context &c) { c.setVar(QStringLiteral("num"), c.var(QStringLiteral("num")).toInt() + 1); };
    voyage.footer = foot;
    r.groups.push_back(voyage);

    Band sum = band(12);
    row(sum, 0, 6, {{textW, "ИТОГО расчет по ГТД:"}, sumCell(w[6], "WeightGross", kSum0, false), sumCell(w[7], "WeightNett", kSum0, false)},
        font(8, true));
    row(sum, 6, 6, {{textW, "Текущий остаток:"}, {w[6], QString(), QString(), true}, {w[7], QString(), QString(), true}},
        font(8, true));
    sum.texts[4].expr = remainder("Brutto", "accGr");
    sum.texts[5].expr = remainder("Netto", "accNt");
    sum.texts[4].number = sum.texts[5].number = true;
    r.summary = sum;
    return r;
}

} // namespace qv::cargo
