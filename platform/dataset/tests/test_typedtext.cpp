// What a user typed for a field before the dataset gets it: texts the dataset
// would cut or round are refused with a message naming the field as the user
// sees it; the dataset's own refusals are worded with that name too.
#include "qv/clientdataset.h"
#include "qv/typedtext.h"

#include <gtest/gtest.h>

using qv::Field;
using qv::FieldType;

namespace {
// Every literal in these tests may be Cyrillic, so each one is decoded from UTF-8 here before it
// is compared or passed on.
QString u(const char *t) { return QString::fromUtf8(t); }
} // namespace

// Each row gives a field, the text typed for it and the exact refusal expected; "графа" is passed
// as the name the user sees, and every expected refusal shows that name in place of the field's
// own name.
TEST(TypedText, TextsTheDatasetWouldCutOrRoundAreRefused)
{
    const Field code(u("cstmCargo_code"), FieldType::String, 12);
    const Field mark(u("mark"), FieldType::WideString, 1);
    const Field memo(u("remark"), FieldType::Memo);
    // Going by the cases below, 3 is the number of digits allowed after the point and 12 bounds
    // the whole size: "1.5000" passes because its extra digits are zeros, while "1000000000" has
    // too many whole digits.
    const Field weight(u("raiComWghtGr"), FieldType::BCD, 3, 12);
    // With 0 digits after the point, "12.0" is accepted but "12.5" is refused as not whole.
    const Field whole(u("count"), FieldType::BCD, 0, 6);
    const Field pieces(u("pieces"), FieldType::SmallInt);
    const Field ratio(u("ratio"), FieldType::Float);
    // Rows hold the fields by reference; the fields are locals declared above, so they outlive the
    // loop.
    const struct
    {
        const Field &field;
        const char *text;
        const char *refusal; // empty: stored as typed
    } cases[] = {
        {code, "720851000912", ""},
        {code, "7208510009123", "Поле «графа»: текст длиннее 12 знаков."},
        {code, "72085\n10009", "Поле «графа»: текст в одну строку не может содержать перевод строки."},
        {code, "7208\r", "Поле «графа»: текст в одну строку не может содержать перевод строки."},
        {mark, "Ж", ""},
        {mark, "ЖЖ", "Поле «графа»: текст длиннее 1 знака."},
        {memo, "строка 1\nстрока 2", "Поле «графа»: текст в одну строку не может содержать перевод строки."},
        {weight, "0.0004", "Поле «графа»: значение «0.0004» содержит больше 3 знаков после запятой."},
        {weight, "1,0005", "Поле «графа»: значение «1,0005» содержит больше 3 знаков после запятой."},
        {weight, "1.5000", ""},
        {weight, "1 000,125", ""},
        {weight, "999999999.9994", "Поле «графа»: значение «999999999.9994» содержит больше 3 знаков после запятой."},
        {weight, "1000000000", "Поле «графа»: значение «1000000000» слишком велико для поля."},
        {weight, "1e-4", "Поле «графа»: значение «1e-4» не является числом."},
        {weight, "abc", "Поле «графа»: значение «abc» не является числом."},
        {weight, "12\n5", "Поле «графа»: текст в одну строку не может содержать перевод строки."},
        {whole, "12.5", "Поле «графа»: значение «12.5» должно быть целым."},
        {whole, "12.0", ""},
        {pieces, "40000", "Поле «графа»: значение «40000» вне допустимого диапазона (от -32768 до 32767)."},
        {pieces, "4.5", "Поле «графа»: значение «4.5» не является целым числом."},
        {ratio, "0.000001", ""},
        {weight, "   ", ""},
    };
    for (const auto &c : cases) {
        // Shows the typed text and the field's name with any failure, so the failing row can be
        // identified among the cases.
        SCOPED_TRACE(std::string(c.text) + " -> " + c.field.name.toStdString());
        EXPECT_EQ(qv::typedTextRefusal(c.field, u(c.text), u("графа")), u(c.refusal));
    }
}

// Refusals worded by the dataset itself name the field by its internal name; refusalNaming rewords
// them with the name the user sees.
TEST(TypedText, TheDatasetsRefusalsNameTheFieldAsTheUserSeesIt)
{
    // The dataset's own words, with the internal name the user never sees.
    qv::ClientDataSet ds;
    // Both setup steps are asserted, so a later failure points at the wording and not at the
    // setup.
    ASSERT_TRUE(ds.createDataSet({Field(u("gu12_crgWghtNt"), FieldType::BCD, 3, 12), Field(u("d"), FieldType::Date)}));
    ASSERT_TRUE(ds.append());
    EXPECT_FALSE(ds.setValue(u"gu12_crgWghtNt", u("abc")));
    const QString named = qv::refusalNaming(ds.errorText(), u("gu12_crgWghtNt"), u("Вес"));
    EXPECT_EQ(named, u("Поле «Вес»: «abc» не является числом."));
    // There is no 31 February, so the dataset refuses this date. Only the prefix and the absence
    // of the internal name are checked; the rest of the dataset's wording is not pinned.
    EXPECT_FALSE(ds.setValue(u"d", u("31.02.2026")));
    const QString date = qv::refusalNaming(ds.errorText(), u("d"), u("Дата"));
    EXPECT_TRUE(date.startsWith(u("Поле «Дата»: "))) << date.toStdString();
    EXPECT_FALSE(date.contains(u("«d»"))) << date.toStdString();
    // When the message already names the field inline, the name is replaced in place and no prefix
    // is added.
    EXPECT_EQ(qv::refusalNaming(u("Значение 5 вне допустимого диапазона поля «gu12_crgWghtNt»"), u("gu12_crgWghtNt"), u("Вес")),
              u("Значение 5 вне допустимого диапазона поля «Вес»"));
    // A message that does not mention the internal name gets "Поле «Дата»: " put in front of it.
    EXPECT_EQ(qv::refusalNaming(u("Запись не найдена"), u("d"), u("Дата")), u("Поле «Дата»: Запись не найдена"));
}
