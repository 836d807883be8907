/*
 * Produces two outputs for the receiving acts selected in a folder: a one-page printed act per
 * cargo item, and an EDIFACT CODECO gate message file per cargo item. execute checks the command
 * and the folder, loads the selected act ids and passes them to print or writeMessages. print
 * reads each act's header and items through headerSql and itemsSql and previews actReport for
 * every item row. writeMessages reads only the items and runs codecoRefusal over every container
 * number; only when none is refused does it write codecoMessage to ediFileName for each. The
 * message is fixed text in which only the escaped container number of one EQD segment changes.
 */
#include "actprint.h"

#include "printkit.h"

#include <QDate>
#include <QDateTime>
#include <QFile>

namespace qv::act {

using namespace qv::report;
using qv::cmd::addFixed;
using qv::cmd::fieldText;

namespace {

QString s(const char *utf8) { return QString::fromUtf8(utf8); }

// Damage codes, printed one per line under the drawing in this order; actReport gives each a
// 4-unit row, so the 24 entries take 96 units.
const char *const kDamages[] = {
    " 1.  Трещина (разрыв, проруб, отверстие)",
    " 2.  Деформация верхних балок (поперечной/продольной)",
    " 3.  Деформация нижних балок (поперечной/продольной)",
    " 4.  Деформация балки настила днища (кросс-мемберс)",
    " 5.  Деформация панелей, крыши, дверей",
    " 6.  Деформация угловой стойки",
    " 7.  Деформация штанги запора двери",
    " 8.  Отсутствие штанги дверного запора",
    " 9.  Повреждение/отсутствие кулачка штанги",
    "10. Повреждение/отсутствие рукоятки штанги",
    "11. Повреждение/отсутствие хомута штанги",
    "12. Повреждение/отсутствие фиксатора штанги",
    "13. Повреждение/отсутствие стопора",
    "14. Повреждение/отсутствие шарнирной петли",
    "15. Повреждение/отсутствие упл.резины двери",
    "16. Повреждение крепления упл.резины двери",
    "17. Повреждение углового фитинга",
    "18. Повреждение/отсутствие настила полов",
    "19. Повреждение/отсутствие пластины вилочного кармана",
    "20. Повреждение/отсутствие маркировки контейнера",
    "21. Повреждение TRESHOLD PLATE",
    "22. Повреждение/отсутствие таблички КБК",
    "23. Сквозная коррозия металла контейнера",
    "24. Прочие повреждения (смотри доп. информацию)",
};

// Draws a w by h box as four lines going round from the top-left corner and back to it, so the
// outline is closed.
void rect(Band &b, double x, double y, double w, double h)
{
    b.lines.push_back({{x, y}, {x + w, y}});
    b.lines.push_back({{x + w, y}, {x + w, y + h}});
    b.lines.push_back({{x + w, y + h}, {x, y + h}});
    b.lines.push_back({{x, y + h}, {x, y}});
}

// The container's left panel, rear frame and front frame with its doors, on
// which the damages are marked by hand.
void containerDrawing(Band &b, double y)
{
    const QFont f = qv::cmd::printFont(s("Arial"), 7);
    rect(b, 0, y, 110, 40); // left panel
    // Ten dividers at x = 10, 20 … 100 split the 110-wide panel into eleven equal cells.
    for (int i = 1; i < 11; ++i)
        b.lines.push_back({{i * 10.0, y}, {i * 10.0, y + 40}});
    // Each caption sits one unit below its frame at y + 41 and is 4 high, so the drawing ends at y
    // + 45; actReport then moves on by 48.
    addFixed(b, {0, y + 41, 110, 4}, s("Left side"), f, Qt::AlignHCenter | Qt::AlignTop);
    rect(b, 115, y, 35, 40); // rear frame
    b.lines.push_back({{132.5, y}, {132.5, y + 40}});
    addFixed(b, {115, y + 41, 35, 4}, s("Rear"), f, Qt::AlignHCenter | Qt::AlignTop);
    rect(b, 155, y, 35, 40); // front frame with the doors
    rect(b, 158, y + 3, 29, 34);
    addFixed(b, {155, y + 41, 35, 4}, s("Front"), f, Qt::AlignHCenter | Qt::AlignTop);
}

// Formats a date or date-time as dd.MM.yyyy and drops any time, so 2016-02-05 09:30 gives
// 05.02.2016. A value flagged by hasNoValue, or one that does not convert to a valid date, gives
// an empty string.
QString dateOf(const QVariant &v)
{
    if (hasNoValue(v))
        return QString();
    const QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
    return d.isValid() ? d.toString(s("dd.MM.yyyy")) : QString();
}

} // namespace

// The key text is added directly after the '=' as it stands. With catalog frwd and key 1, the
// tests expect exec frwd.dbo.expRecAct_get @recAct_id =1.
QString headerSql(const QString &catalog, const QString &id)
{
    return qv::cmd::procCall(catalog, s("expRecAct_get"), s("@recAct_id =") + id);
}

QString itemsSql(const QString &catalog, const QString &id)
{
    // Items are looked up by the act id passed as @recAct_code, the same key that the header read
    // passes as @recAct_id.
    return qv::cmd::procCall(catalog, s("expRecActItems_list"), s("@recAct_code =") + id);
}

QString edifactEscaped(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        if (c == u'\'' || c == u'+' || c == u':' || c == u'?')
            out += u'?';
        out += c;
    }
    return out;
}

namespace {

// Accepts A–Z, 0–9 and the listed punctuation. The list includes the four service characters,
// because edifactEscaped releases them later. Lower-case and non-Latin letters, tabs, line breaks
// and other whitespace fall outside.
bool unoaCharacter(QChar c)
{
    const char16_t u = c.unicode();
    if ((u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9'))
        return true;
    return QStringView(u" .,-()/=!\"%&*;<>'+:?").contains(c);
}

// Names a refused character for the clerk. Line feed, carriage return and tab are named in words.
// Other controls, whitespace other than a blank and unprintable characters are given by code, as
// four upper-case hex digits, so 0x01 gives U+0001. Any other character is quoted and marked as
// lower-case when it is, or else as a Russian letter when its script is Cyrillic.
QString characterName(QChar c)
{
    switch (c.unicode()) {
    case u'\n':
        return s("перевод строки");
    case u'\r':
        return s("возврат каретки");
    case u'\t':
        return s("табуляция");
    default:
        break;
    }
    if (c.category() == QChar::Other_Control || c.isSpace() || !c.isPrint())
        return s("с кодом U+") + QStringLiteral("%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0')).toUpper();
    QString name = s("«") + c + s("»");
    if (c.isLower())
        name += s(" (строчная буква)");
    else if (c.script() == QChar::Script_Cyrillic)
        name += s(" (русская буква)");
    return name;
}

} // namespace

// Characters are checked before length, so a number that is both too long and lower-case is
// refused for its first bad character. An empty number passes both checks and gives an empty
// string.
QString codecoRefusal(const QString &containerN)
{
    // Shown on one line, whatever breaks the number holds.
    QString shown;
    // Control characters become spaces and only the ends are trimmed, so the quoted number never
    // breaks the message line: C2\r\nX is shown as "C2  X".
    for (const QChar k : containerN)
        shown += k.category() == QChar::Other_Control ? QChar(u' ') : k;
    shown = s("Номер контейнера \"") + shown.trimmed() + s("\"");
    // The loop returns on the first character outside UNOA, so only that one is named.
    for (const QChar c : containerN) {
        if (unoaCharacter(c))
            continue;
        return shown + s(" содержит недопустимый символ ") + characterName(c)
               + s(". В сообщение CODECO можно записать только заглавные латинские буквы, цифры, пробел и знаки "
                   ". , - ( ) / = ' + : ? ! \" % & * ; < >. Исправьте номер контейнера в акте.");
    }
    // The equipment number of EQD is an..17: its characters before release.
    if (containerN.size() > kEquipmentNumberLength)
        return shown + s(" длиннее %1 знаков (в нем %2). В сообщение CODECO можно записать номер не длиннее %1 знаков. "
                         "Исправьте номер контейнера в акте.")
                           .arg(kEquipmentNumberLength)
                           .arg(containerN.size());
    // Reached only when every character is allowed and the size, counted in UTF-16 units, is at
    // most 17. MSKU1234565/12345 passes, while one more digit is refused with "(в нем 18)".
    return QString();
}

QByteArray codecoMessage(const QString &containerN)
{
    // Only the ninth segment takes the container number; the other 23 segments are the same text
    // for every container.
    const QStringList segments = {
        s("UNA:+.? '"),
        s("UNB+UNOA:2+TARMEX+BOSVEL+160215:1620+000003277'"),
        s("UNH+000003277+CODECO:D:95B:UN:SMDG10'"),
        s("BGM+34+000003277+9'"),
        s("RFF+XXX:1'"),
        s("NAD+CA+BOSVEL:160:20'"),
        s("NAD+MS+TARMEX:160:20'"),
        s("GID+1'"),
        s("EQD+CN+") + edifactEscaped(containerN) + s("+2010:102:5+++4") + s("'"),
        s("LOC+165+RUZRM:139:6+ZRM11:TER:ZZZ'"),
        s("MEA+AAE+T+KGM:2180'"),
        s("MEA+AAE+G+KGM:'"),
        s("TDT+1++3+++++:146'"),
        s("LOC+165+RUZRM:139:6+ZRM11:TER:ZZZ'"),
        s("EQD+CN+KQBU3051187+2010:102:5+++4'"),
        s("DTM+181:201602151557:203'"),
        s("LOC+165+RUZRM:139:6+ZRM11:TER:ZZZ'"),
        s("MEA+AAE+T+KGM:2200'"),
        s("MEA+AAE+G+KGM:'"),
        s("TDT+1++3+++++:146'"),
        s("LOC+165+RUZRM:139:6+ZRM11:TER:ZZZ'"),
        s("CNT+16:2'"),
        s("UNT+22+000003277'"),
        s("UNZ+1+000003277'"),
    };
    QByteArray out;
    // Each segment is encoded as UTF-8 and ended by CR LF, the last one included, so splitting on
    // LF gives 24 lines plus an empty tail. This function does no checking: writeMessages calls
    // codecoRefusal before it.
    for (const QString &seg : segments)
        out += seg.toUtf8() + "\r\n";
    return out;
}

QString ediFileName(const QString &folder, const QString &containerN)
{
    // The number goes through safeFileName before .edi is added; an empty number gives a file
    // named just .edi.
    return qv::cmd::joinPath(folder, qv::cmd::safeFileName(containerN) + s(".edi"));
}

// Lays the act out as a single title band with a y cursor that only grows. The titles sit at 0, 8
// and 15, the three value lines at 25, 35 and 45, and the drawing at 53. The code heading is at
// 101, the 24 codes run from 107 to 203, the found-damages heading is at 206 and its note at 212,
// giving a band height of 218.
Report actReport(const ClientDataSet &header, const ClientDataSet &item)
{
    const QString number = fieldText(header, s("recAct_number"));
    // Both sets are read at their current rows. The date is taken only from an open header with a
    // row; otherwise it stays empty in the title.
    const QString date = header.isActive() && !header.isEmpty() ? dateOf(header.value(u"recAct_date")) : QString();
    const auto tahoma = [](double pt, bool bold, bool italic = false) {
        return qv::cmd::printFont(s("Tahoma"), pt, bold, italic);
    };
    const QFont arial = qv::cmd::printFont(s("Arial"), 9);
    const QFont arialBold = qv::cmd::printFont(s("Arial"), 9, true);
    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignTop;

    Report r;
    r.name = s("Акт приема-передачи контейнера №") + number;
    Band b;
    double y = 0;
    addFixed(b, {0, y, 190, 6}, s("ООО \"Rezevivedaz erizevarevoz ureridad\""), tahoma(10, true), centre);
    y += 8;
    addFixed(b, {0, y, 190, 6}, s("Акт приема-передачи контейнера №") + number + s(" от ") + date + s(" года"),
             tahoma(11, true), centre);
    y += 7;
    addFixed(b, {0, y, 190, 6}, s("(Equipment Interchange Report)"), tahoma(12, false, true), centre);
    y += 10;

    // Labels in the plain font, values in bold, one line each, set at their real widths.
    // number: the value is a weight (a workbook holds it as a number).
    struct Piece
    {
        QString text;
        bool value = false;
        bool number = false;
    };
    // Each piece becomes one text run, bold when it is a value. All runs of a line share one box,
    // 190 wide and 5 high, at the given y.
    const auto line = [&](double at, const std::vector<Piece> &pieces) {
        std::vector<TextRun> runs;
        for (const Piece &p : pieces)
            runs.push_back({p.text, p.value ? arialBold : arial, p.number});
        b.addRuns({0, at, 190, 5}, std::move(runs));
    };
    line(y, {{s("Префикс и № контейнера "), false},
             {fieldText(item, s("containerN")), true},
             {s("    Владелец/пользователь контейнера "), false},
             {fieldText(header, s("client_ename")), true}});
    y += 10;
    // The type size joins containerS and containerT with no separator, so 40 and G1 print as 40G1.
    // Load capacity and year of manufacture are constants printed for every container.
    line(y, {{s("Типоразмер "), false},
             {fieldText(item, s("containerS")) + fieldText(item, s("containerT")), true},
             {s("  Масса порожнего, кг "), false},
             {fieldText(item, s("contWght")), true, true},
             {s(" Грузоподьемность, кг  "), false},
             {s("30480"), true, true},
             {s("   Дата изготовления "), false},
             {s("2010"), true}});
    y += 10;
    line(y, {{s("№ а/м, платформы "), false},
             {fieldText(header, s("carrierNumber")), true},
             {s(" статус "), false},
             {s("груженый"), true},
             {s(" Дата след.освидетельствования "), false}});
    y += 8;
    containerDrawing(b, y);
    y += 48;
    addFixed(b, {0, y, 190, 5}, s("Коды неисправностей"), arialBold, centre);
    y += 6;
    for (const char *d : kDamages) {
        addFixed(b, {0, y, 190, 4}, s(d), qv::cmd::printFont(s("Arial"), 8));
        y += 4;
    }
    y += 3;
    addFixed(b, {0, y, 190, 5}, s("Обнаруженные неисправности:"), arialBold, centre);
    y += 6;
    addFixed(b, {0, y, 190, 5},
             s("(размеры в мм, в графе \"Глубина\" ставить \"П\" - повреждение, \"О\" - отсутствие элемента)"), arial,
             centre);
    b.height = y + 6;
    r.reportTitle = b;
    return r;
}

namespace {

// Acts are handled in selection order. For each one, the header and items are read and one preview
// is shown per item row. A failed read of either set returns at once, ending the whole command,
// but previews already shown stay. For example, acts of 3 and 2 items with the second header read
// failing give 3 previews.
void print(qv::cmd::CommandFolder &f, ClientDataSet &selected, ActUi &ui, const Environment &env)
{
    for (selected.first(); !selected.eof(); selected.next()) {
        // The same key text, taken from the selected row's id, feeds both procedure calls.
        const QString key = qv::cmd::keyText(selected.value(u"recAct_id"));
        ClientDataSet header, cargo;
        if (!f.open(headerSql(f.catalog(), key), header) || !f.open(itemsSql(f.catalog(), key), cargo))
            return;
        for (cargo.first(); !cargo.eof(); cargo.next())
            ui.preview(prepare(actReport(header, cargo), env.measure));
    }
}

void writeMessages(qv::cmd::CommandFolder &f, ClientDataSet &selected, ActUi &ui, const Environment &env)
{
    // The folder is asked for first. Numbers from all acts are then gathered, all of them checked,
    // and only then written, in the order gathered.
    const QString folder =
        qv::cmd::OutputFolder(env.iniPath).choose([&ui](const QString &start) { return ui.chooseFolder(start); });
    // Every number is checked before any file is written: a refused number
    // leaves no half-written set of messages behind.
    QStringList containers;
    for (selected.first(); !selected.eof(); selected.next()) {
        const QString key = qv::cmd::keyText(selected.value(u"recAct_id"));
        ClientDataSet cargo;
        if (!f.open(itemsSql(f.catalog(), key), cargo))
            break; // the acts read before a failed read are still written
        for (cargo.first(); !cargo.eof(); cargo.next())
            containers << fieldText(cargo, s("containerN"));
    }
    for (const QString &containerN : containers) {
        const QString why = codecoRefusal(containerN);
        if (!why.isEmpty()) {
            ui.error(s("Сообщения о контейнерах не записаны. ") + why);
            return;
        }
    }
    // A number found in two items maps to the same file, and opening with Truncate makes the later
    // write replace the earlier one. A failed open or a short write shows one error naming the
    // path and stops; files already written stay.
    for (const QString &containerN : containers) {
        const QString path = ediFileName(folder, containerN);
        const QByteArray data = codecoMessage(containerN);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size()) {
            ui.error(s("Не удалось записать файл ") + path + s(": ") + file.errorString());
            return;
        }
    }
}

} // namespace

void execute(int32_t cmd, IQvUnknown *folder, ActUi &ui, const Environment &env)
{
    if (cmd != cmdDocPrint && cmd != cmdDocSaveToFile)
        return;
    qv::cmd::CommandFolder f(folder);
    if (!f.isValid())
        return;
    ClientDataSet selected;
    // A selection that cannot be loaded is closed, so an inactive set means nothing is selected.
    // Printing then does nothing, while saving still asks for the folder but writes no file.
    if (!f.loadSelected(selected))
        selected.close();
    if (cmd == cmdDocPrint) {
        if (selected.isActive())
            print(f, selected, ui, env);
        return;
    }
    if (selected.isActive())
        writeMessages(f, selected, ui, env);
    else
        qv::cmd::OutputFolder(env.iniPath).choose([&ui](const QString &start) { return ui.chooseFolder(start); });
}

} // namespace qv::act
