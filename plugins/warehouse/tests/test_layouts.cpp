// Named column layouts in their INI text: the section list, the letter-case
// rule of new names, and a layout that round-trips order, width, marker and
// visibility.
#include "layouts.h"

#include <gtest/gtest.h>

using namespace warehouse;

namespace {

// Four columns in a fixed field order, each 50 wide, every other member left at its default; each
// test starts from this layout or compares against it.
qv::GridColumns columns()
{
    qv::GridColumns out;
    for (const char *f : {"raItem_SN", "ID_SHPR", "cstmRegDoc", "stack"}) {
        qv::GridColumn c;
        c.fieldName = QString::fromUtf8(f);
        c.width = 50;
        out << c;
    }
    return out;
}

// Reduces columns to their field names in column order, so a comparison checks ordering alone.
QStringList fields(const qv::GridColumns &cols)
{
    QStringList out;
    for (const auto &c : cols)
        out << c.fieldName;
    return out;
}

} // namespace

TEST(Layouts, SectionsInOrderAndNamesIgnoringCase)
{
    const QString ini = QStringLiteral("[Узкие]\nraItem_SN=40,1,none,0\n\n[wide]\nstack=90,1,none,0\n");
    EXPECT_EQ(layoutSections(ini), QStringList({QStringLiteral("Узкие"), QStringLiteral("wide")}));
    EXPECT_TRUE(hasLayoutIgnoringCase(ini, QStringLiteral("узкие")));
    EXPECT_TRUE(hasLayoutIgnoringCase(ini, QStringLiteral("WIDE")));
    EXPECT_FALSE(hasLayoutIgnoringCase(ini, QStringLiteral("другие")));
    // Empty text has no sections at all, so a first save starts from nothing.
    EXPECT_TRUE(layoutSections(QString()).isEmpty());
}

TEST(Layouts, RoundTripKeepsOrderWidthMarkerVisibility)
{
    qv::GridColumns changed = columns();
    // Moving index 3 to 0 gives the order stack, raItem_SN, ID_SHPR, cstmRegDoc, so the next three
    // lines change raItem_SN, ID_SHPR and cstmRegDoc.
    changed.move(3, 0);
    changed[1].width = 77;
    changed[2].visible = false;
    changed[3].sortMarker = qv::SortMarker::Up;
    changed[3].sortIndex = 1;
    // The text already holds section "a", so the new section "мой" is added after it rather than
    // before.
    QString ini = storeLayout(QStringLiteral("[a]\nx=1,1,none,0\n"), QStringLiteral("мой"), changed);
    EXPECT_EQ(layoutSections(ini), QStringList({QStringLiteral("a"), QStringLiteral("мой")}));

    qv::GridColumns restored = columns();
    ASSERT_TRUE(restoreLayout(ini, QStringLiteral("мой"), restored));
    EXPECT_EQ(fields(restored), fields(changed));
    EXPECT_EQ(restored[1].width, 77);
    EXPECT_FALSE(restored[2].visible);
    EXPECT_EQ(restored[3].sortMarker, qv::SortMarker::Up);

    // saving again replaces the section in place
    ini = storeLayout(ini, QStringLiteral("a"), columns());
    EXPECT_EQ(layoutSections(ini), QStringList({QStringLiteral("a"), QStringLiteral("мой")}));
    restored = changed;
    // Restoring into the changed layout shows that section "a" now carries the plain order and not
    // the one saved earlier.
    ASSERT_TRUE(restoreLayout(ini, QStringLiteral("a"), restored));
    EXPECT_EQ(fields(restored), fields(columns()));
}

TEST(Layouts, MissingSectionLeavesColumnsAndUnknownColumnsFollow)
{
    qv::GridColumns cols = columns();
    // When the section is absent, restoring returns false and the columns keep their order.
    EXPECT_FALSE(restoreLayout(QStringLiteral("[a]\nstack=10,1,none,0\n"), QStringLiteral("b"), cols));
    EXPECT_EQ(fields(cols), fields(columns()));
    // "gone" names no column and is skipped; the columns the section leaves out keep their
    // relative order after the listed one, giving stack, raItem_SN, ID_SHPR, cstmRegDoc.
    ASSERT_TRUE(restoreLayout(QStringLiteral("[a]\nstack=10,1,none,0\ngone=5,1,none,0\n"), QStringLiteral("a"), cols));
    EXPECT_EQ(fields(cols), QStringList({QStringLiteral("stack"), QStringLiteral("raItem_SN"), QStringLiteral("ID_SHPR"),
                                         QStringLiteral("cstmRegDoc")}));
    EXPECT_EQ(cols[0].width, 10);
}
