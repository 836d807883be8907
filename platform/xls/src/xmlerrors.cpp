// QXmlStreamReader's messages, which Qt gives in English, in Russian: a
// refusal of a damaged sheet reads in the user's language to its end.

#include "xlsxsheet_p.h"

#include <QList>
#include <QRegularExpression>

namespace qv::xls::detail {

namespace {

// One message of QXmlStreamReader and its Russian text.
struct Meaning
{
    QRegularExpression english; // Qt's text, "%1" and "%2" caught
    QString russian;            // with \1 and \2 for what was caught
};

// Built on the first call and kept for the life of the program; entries are tried in the order
// given.
const QList<Meaning> &meanings()
{
    static const QList<Meaning> all = [] {
        const std::pair<const char *, const char *> texts[] = {
            {"Premature end of document.", "документ обрывается раньше своего конца"},
            {"Opening and ending tag mismatch.", "открывающий и закрывающий теги элемента не совпадают"},
            {"Extra content at end of document.", "после конца документа есть ещё данные"},
            {"Invalid XML character.", "недопустимый в XML символ"},
            {"Invalid character reference.", "неверная ссылка на символ"},
            {"Start tag expected.", "ожидался открывающий тег"},
            {"Expected character data.", "ожидался текст, а встретился элемент"},
            {"Expected %1, but got '%2'.", "ожидалось %1, а встретилось «%2»"},
            {"Unexpected '%1'.", "неожиданное «%1»"},
            {"Attribute '%1' redefined.", "атрибут «%1» указан дважды"},
            {"Namespace prefix '%1' not declared", "префикс пространства имён «%1» не объявлен"},
            {"Illegal namespace declaration.", "недопустимое объявление пространства имён"},
            {"Encountered incorrectly encoded content.", "текст записан в неверной кодировке"},
            {"Sequence ']]>' not allowed in content.", "последовательность «]]>» недопустима в тексте"},
            {"Invalid entity value.", "неверное значение сущности"},
            {"Entity '%1' not declared.", "сущность «%1» не объявлена"},
            {"Reference to unparsed entity '%1'.", "ссылка на неразбираемую сущность «%1»"},
            {"Reference to external entity '%1' in attribute value.", "ссылка на внешнюю сущность «%1» в значении атрибута"},
            {"Self-referencing entity detected.", "сущность ссылается на саму себя"},
            {"Recursive entity detected.", "сущность ссылается на саму себя"},
            {"Entity expands to more characters than the entity expansion limit.",
             "сущность раскрывается в слишком длинный текст"},
            {"NDATA in parameter entity declaration.", "NDATA в объявлении параметрической сущности"},
            {"Unexpected character '%1' in public id literal.", "недопустимый символ «%1» в открытом идентификаторе"},
            {"Invalid XML version string.", "неверная строка версии XML"},
            {"Unsupported XML version.", "версия XML не поддерживается"},
            {"XML declaration not at start of document.", "объявление XML стоит не в начале документа"},
            {"%1 is an invalid encoding name.", "«%1» — неверное имя кодировки"},
            {"Encoding %1 is unsupported", "кодировка %1 не поддерживается"},
            {"Standalone accepts only yes or no.", "атрибут standalone принимает только yes или no"},
            {"The standalone pseudo attribute must appear after the encoding.",
             "атрибут standalone должен стоять после кодировки"},
            {"Invalid attribute in XML declaration.", "недопустимый атрибут в объявлении XML"},
            {"%1 is an invalid processing instruction name.", "«%1» — неверное имя инструкции обработки"},
            {"Invalid processing instruction name.", "неверное имя инструкции обработки"},
            {"Invalid document.", "документ составлен неверно"},
        };
        QList<Meaning> out;
        for (const auto &[english, russian] : texts) {
            // QRegularExpression::escape() escapes '%' as well, so each placeholder appears as
            // "\%1" or "\%2" and becomes a capturing group.
            QString pattern = QRegularExpression::escape(QString::fromLatin1(english));
            pattern.replace(QLatin1String("\\%1"), QLatin1String("(.*)")).replace(QLatin1String("\\%2"), QLatin1String("(.*)"));
            QString r = QString::fromUtf8(russian);
            // The Russian placeholders become \1 and \2, which russianXmlError() fills with the
            // captured texts.
            r.replace(QLatin1String("%1"), QLatin1String("\\1")).replace(QLatin1String("%2"), QLatin1String("\\2"));
            // Anchored at both ends, so an entry matches only a whole message: "Unexpected '%1'."
            // does not match "Unexpected character '%1' in public id literal.".
            out.append({QRegularExpression(u'^' + pattern + u'$'), r});
        }
        return out;
    }();
    return all;
}

} // namespace

// Takes the first entry whose pattern matches the whole message and puts each captured text in
// place of its \n: "Expected '>', but got 'x'." gives "ожидалось '>', а встретилось «x»". Only
// when no entry matches does the kind of error choose the text.
QString russianXmlError(const QString &english, QXmlStreamReader::Error error)
{
    for (const Meaning &m : meanings()) {
        const auto match = m.english.match(english);
        if (!match.hasMatch())
            continue;
        QString r = m.russian;
        for (int i = match.lastCapturedIndex(); i >= 1; --i)
            r.replace(QStringLiteral("\\%1").arg(i), match.captured(i));
        return r;
    }
    // A text of a later Qt this table does not know yet: its kind.
    switch (error) {
    case QXmlStreamReader::PrematureEndOfDocumentError:
        return QStringLiteral("документ обрывается раньше своего конца");
    case QXmlStreamReader::UnexpectedElementError:
        return QStringLiteral("неожиданный элемент");
    default:
        // Every other kind gets one general message.
        return QStringLiteral("документ составлен с нарушением правил XML");
    }
}

} // namespace qv::xls::detail
