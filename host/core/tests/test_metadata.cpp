/*
 * Checks that the metadata containers fill themselves from row sources and answer lookups
 * afterwards. The containers covered are entities with their parameters, relations with their
 * parameter pairs, folder columns and their sort, the folder tree with images and columns,
 * variable types and user info. Each test builds a VectorRowSource from column names and row
 * values, loads it, and checks the objects built. Parameters are loaded after the entities they
 * attach to, images before the folders that refer to them, and folders before their columns. A
 * failed load returns false and leaves its message in the error string.
 */
#include "imagelist.h"
#include "metadata.h"

#include <gtest/gtest.h>

using qv::VectorRowSource;

namespace {

// An invalid QVariant, used wherever a row carries a database null.
const QVariant Null;

// Three entities. The third repeats the first one's GUID, has a 300-character dataDescr and has
// nulls in defaultFilter, browseDLL and browseGUID, so truncation, duplicates and nulls are all
// exercised.
VectorRowSource entityRows()
{
    return VectorRowSource({"entity_id", "ecName", "dataDescr", "defaultFilter", "owner", "entType", "entName",
                            "entDescr", "entTitle", "entDLL", "entGUID", "browseDLL", "browseGUID"},
                           {
                               {1, "port", "d1", 0, "dbo", "VIEW", "vAct", "Акты", "Акт", "qv_warehouse.dll",
                                "{AAAAAAAA-0000-0000-0000-000000000001}", "", ""},
                               {2, "port", "d2", 1, "dbo", "PROC", "pOrder", "Поручения", "Поручение",
                                "qv_shipping.dll", "{AAAAAAAA-0000-0000-0000-00000000000B}", "", ""},
                               {3, "port", QString(300, QChar(u'я')), Null, "dbo", "VIEW", "vDup", "", "", "", 
                                "{AAAAAAAA-0000-0000-0000-000000000001}", Null, Null},
                           });
}

// An order_id row for entity 2 comes first, then two rows for entity 1, then a row with a null
// entity code. The specialSign values 1 and 4 feed the key and visibility checks below.
VectorRowSource parmRows()
{
    // Columns in another order and letter case than the loader names them.
    return VectorRowSource({"ENTITY_CODE", "parm_id", "parmName", "parmDescr", "parmType", "dataWidth", "dataScale",
                            "specialSign", "displayFormat", "colWidth", "colOrder", "titleAlign", "dataAlign",
                            "titleOrientation", "titleText"},
                           {
                               {2, 20, "order_id", "Код", "int", 4, 0, 5, "", 10, 1, "c", Null, "v", "Код"},
                               {1, 10, "act_id", "Код", "int", 4, 0, 1, "", 0, 0, Null, "", Null, ""},
                               {1, 11, "actNo", "Номер", "varchar", 20, 0, 4, "", 0, 0, "L", "r", "", "Номер"},
                               {Null, 99, "lost", "", "", 0, 0, 0, "", 0, 0, Null, Null, Null, ""},
                           });
}

} // namespace

TEST(Entities, LoadAndLookups)
{
    // The parameters are loaded after the entities because each parameter row is attached to an
    // entity by its code.
    TEntitys ents;
    QString error;
    ASSERT_TRUE(ents.LoadEntities(entityRows(), error)) << error.toStdString();
    ASSERT_TRUE(ents.LoadParms(parmRows(), error)) << error.toStdString();
    // The duplicate-GUID row still counts, so the count is 3.
    ASSERT_EQ(ents.Count(), 3);

    TEntity *act = ents.FindById(1);
    ASSERT_NE(act, nullptr);
    EXPECT_EQ(act->entName, "vAct");
    EXPECT_EQ(act->entDLL, "qv_warehouse.dll");
    // Id 4 was never loaded, so the lookup gives null.
    EXPECT_EQ(ents.FindById(4), nullptr);
    // The first of two equal GUIDs; case counts.
    EXPECT_EQ(ents.FindByGUID("{AAAAAAAA-0000-0000-0000-000000000001}"), act);
    // Only the last letter differs from entity 2's GUID, in lower case, and that is enough to
    // miss.
    EXPECT_EQ(ents.FindByGUID("{AAAAAAAA-0000-0000-0000-00000000000b}"), nullptr);
    EXPECT_EQ(ents.FindByGUID("{AAAAAAAA-0000-0000-0000-00000000000B}"), ents.FindById(2));
    // Texts hold at most 255 characters; null reads as 0 or empty.
    EXPECT_EQ(ents.FindById(3)->dataDescr, QString(255, QChar(u'я')));
    EXPECT_EQ(ents.FindById(3)->defaultFilter, 0);

    // Parameters by entity in row order; a row without entity belongs to none.
    ASSERT_EQ(act->Parms.Count(), 2);
    // act_id and actNo keep their row order within entity 1, even though entity 2's row comes
    // earlier in the source.
    EXPECT_EQ(act->Parms.Items(0)->parmName, "act_id");
    EXPECT_EQ(act->Parms.Items(1)->parmName, "actNo");
    // Each parameter points back to the entity it was attached to.
    EXPECT_EQ(act->Parms.Items(0)->Entity, act);
    // specialSign 1 makes act_id a key that is not shown, while actNo with specialSign 4 is shown.
    EXPECT_TRUE(act->Parms.Items(0)->IsKey());
    EXPECT_FALSE(act->Parms.Items(0)->IsVisible());
    EXPECT_TRUE(act->Parms.Items(1)->IsVisible());
    // FindById searches one entity's parameters only, so id 20, which belongs to entity 2, is not
    // found here.
    EXPECT_EQ(act->Parms.FindById(11), act->Parms.Items(1));
    EXPECT_EQ(act->Parms.FindById(20), nullptr);
    // Entity 3 has no rows, and the row with a null entity code is not attached to it either.
    EXPECT_EQ(ents.FindById(3)->Parms.Count(), 0);

    // Alignment characters as written; null or empty keeps none.
    const TEntParm *order = ents.FindById(2)->Parms.Items(0);
    EXPECT_EQ(order->titleAlign, QChar(u'c'));
    // A null dataAlign gives a null character.
    EXPECT_TRUE(order->dataAlign.isNull());
    EXPECT_EQ(order->titleOrientation, QChar(u'v'));
    EXPECT_TRUE(act->Parms.Items(0)->titleAlign.isNull());
    // An empty string gives a null character just as null does.
    EXPECT_TRUE(act->Parms.Items(0)->dataAlign.isNull());
    // Entity parameters keep the letter case of the source ('r' stays lower case), unlike folder
    // columns below.
    EXPECT_EQ(act->Parms.Items(1)->dataAlign, QChar(u'r'));
}

// The source has only two columns and no rows. The error names dataDescr, the first expected
// column that is absent, and no entity is kept.
TEST(Entities, MissingColumnFailsNamingIt)
{
    TEntitys ents;
    QString error;
    EXPECT_FALSE(ents.LoadEntities(VectorRowSource({"entity_id", "ecName"}), error));
    EXPECT_EQ(error, QStringLiteral("Поле 'dataDescr' не найдено"));
    EXPECT_EQ(ents.Count(), 0);
}

TEST(Relations, LoadFindAndParameterPairs)
{
    TEntRelations rels;
    QString error;
    // The pair (1,2) appears twice, with types M and X.
    ASSERT_TRUE(rels.LoadRelations(VectorRowSource({"masterEntity_code", "detailEntity_code", "relationType"},
                                                   {{1, 2, "M"}, {1, 3, "L"}, {1, 2, "X"}}),
                                   error));
    // Pairs are stored as "master=detail" on the matching relation. The floating 12.0 is written
    // as "12", and the (2,1) row has no relation to go to.
    ASSERT_TRUE(rels.LoadRelationParms(
        VectorRowSource({"masterEntity_code", "detailEntity_code", "masterParm_code", "detailParm_code"},
                        {{1, 2, 10, 20}, {1, 3, 11, 30}, {1, 2, 12.0, 21}, {2, 1, 99, 99}}),
        error));
    // Duplicate relations are kept, so the count is 3.
    ASSERT_EQ(rels.Count(), 3);
    TEntRelation *r = rels.Find(1, 2);
    // Find returns the first relation of the pair, the one with type M.
    ASSERT_EQ(r, rels.Items(0));
    EXPECT_EQ(r->relationType, "M");
    EXPECT_EQ(r->Parms, (QStringList{"10=20", "12=21"}));
    // Since the pairs are plain strings, a master parameter's pair can be found by its prefix.
    EXPECT_EQ(r->Parms.filter("12=").size(), 1);
    EXPECT_EQ(rels.Find(1, 3)->Parms, QStringList{"11=30"});
    EXPECT_EQ(rels.Find(2, 1), nullptr);
}

TEST(FolderColumns, SortByColumnOrderInBothDirections)
{
    // Flattens the columns into (colOrder, titleText) pairs in their current order.
    auto orders = [](const TFolderColumns &cols) {
        QList<QPair<int, QString>> out;
        for (const auto &c : cols)
            out.append({c->colOrder, c->titleText});
        return out;
    };
    // Appends one column per item through Add, setting only the order and the title.
    auto make = [](std::initializer_list<QPair<int, const char *>> items, TFolderColumns &cols) {
        for (const auto &i : items) {
            TFolderColumn *c = cols.Add();
            c->colOrder = i.first;
            c->titleText = QString::fromUtf8(i.second);
        }
    };
    TFolderColumns up;
    make({{3, "c"}, {1, "a"}, {2, "b"}, {1, "a2"}}, up);
    // Sort(1) sorts up by colOrder: 3c,1a,2b,1a2 becomes 1a,1a2,2b,3c.
    up.Sort(1);
    EXPECT_EQ(orders(up), (QList<QPair<int, QString>>{{1, "a"}, {1, "a2"}, {2, "b"}, {3, "c"}}));
    // Sort(-1) sorts down. The tied a and a2 keep their order in this case.
    up.Sort(-1);
    EXPECT_EQ(orders(up), (QList<QPair<int, QString>>{{3, "c"}, {2, "b"}, {1, "a"}, {1, "a2"}}));

    // The exchange sort does not keep equal items in order when an exchange
    // carries one past another.
    TFolderColumns mixed;
    make({{2, "x"}, {2, "y"}, {1, "z"}}, mixed);
    mixed.Sort(1);
    // Exchanging the first and last items turns 2x,2y,1z into 1z,2y,2x, which leaves x behind y.
    EXPECT_EQ(orders(mixed), (QList<QPair<int, QString>>{{1, "z"}, {2, "y"}, {2, "x"}}));

    // Columns of equal order stay as they are.
    TFolderColumns same;
    make({{0, "p"}, {0, "q"}, {0, "r"}}, same);
    same.Sort(-1);
    EXPECT_EQ(orders(same), (QList<QPair<int, QString>>{{0, "p"}, {0, "q"}, {0, "r"}}));

    TFolderColumns one;
    make({{5, "only"}}, one);
    // Sorting a single column leaves it in place.
    one.Sort(1);
    EXPECT_EQ(one.Count(), 1);
}

TEST(Folders, TreeReadDepthFirstWithImagesAndColumns)
{
    qv::ImageList images;
    QString error;
    // An image's index is its 1-based position in load order, so id 7 gives 1 and id 3 gives 2. An
    // unknown id gives 0.
    ASSERT_TRUE(images.Load(VectorRowSource({"img_id", "img16x16"}, {{7, QByteArray("a")}, {3, QByteArray("b")}}),
                            error));
    EXPECT_EQ(images.ImageIndex(7), 1);
    EXPECT_EQ(images.ImageIndex(3), 2);
    EXPECT_EQ(images.ImageIndex(4), 0);

    const QStringList folderFields{"folder_id", "folder_pid", "entity_code", "img_code", "specialSign",
                                   "folderQuery", "folderFilter", "folderGrouppFilter", "folderUserFilter",
                                   "folderText", "folderTitle", "folderDescr"};
    // Builds a twelve-value row in folderFields order, with zero or empty values for the fields
    // not checked.
    auto folder = [](QVariant id, QVariant pid, QVariant ent, QVariant img, const char *text) {
        return QVariantList{id, pid, ent, img, 0, "", "", "", "", QString::fromUtf8(text), "", ""};
    };
    // Ids arrive as floating-point numbers, as the server's numeric columns do.
    VectorRowSource folders(folderFields, {
                                              folder(2.0, Null, 5, 3, "Склад"),
                                              folder(21.0, 2.0, Null, 99, "Акты"),
                                              folder(1.0, Null, Null, 7, "Документы"),
                                              folder(22.0, 2.0, 6, Null, "Остатки"),
                                              folder(50.0, 40.0, 1, 7, "Сирота"),
                                              folder(211.0, 21.0, 1, 7, "Глубже"),
                                              folder(2.0, 211.0, 1, 7, "Петля"),
                                          });
    TNodePrototype root;
    ASSERT_TRUE(root.LoadFolders(folders, images, error)) << error.toStdString();
    // Folders 2 and 1 are the roots, in row order. Folder 50 names the missing parent 40 and is
    // not placed under the root.
    ASSERT_EQ(root.Children.Count(), 2);
    TNodePrototype *store = root.Children.Items(0);
    EXPECT_EQ(store->folderText, QStringLiteral("Склад"));
    EXPECT_EQ(store->Parent(), &root);
    EXPECT_EQ(store->entity_code, 5);
    // img_code 3 resolves to image index 2.
    EXPECT_EQ(store->ImageIndex, 2);
    EXPECT_EQ(root.Children.Items(1)->folderText, QStringLiteral("Документы"));
    EXPECT_EQ(root.Children.Items(1)->ImageIndex, 1);
    ASSERT_EQ(store->Children.Count(), 2);
    TNodePrototype *acts = store->Children.Items(0);
    EXPECT_EQ(acts->folder_id, 21);
    // img_code 99 is unknown, so the index is 0. A null entity_code reads as 0.
    EXPECT_EQ(acts->ImageIndex, 0);
    EXPECT_EQ(acts->entity_code, 0);
    EXPECT_EQ(store->Children.Items(1)->folderText, QStringLiteral("Остатки"));
    // A folder repeating an id above it is left out instead of looping.
    ASSERT_EQ(acts->Children.Count(), 1);
    // Folder 211's child repeats folder 2, an id above it, so 211 is left without children.
    EXPECT_EQ(acts->Children.Items(0)->Children.Count(), 0);

    // The source column is spelled colWrder, and the loader reads it under that name.
    const QStringList columnFields{"folder_code", "parm_code", "colWidth", "specialSign", "colWrder",
                                   "titleText", "displayFormat", "titleAlign", "dataAlign", "titleOrientation"};
    // Folder 21 gets two columns and folder 2 one. folder_code 0 belongs to the root.
    VectorRowSource columns(columnFields, {
                                              {21.0, 10.0, -40.0, 4.0, 2.0, "Номер", "", "c", "", Null},
                                              {2.0, 11.0, 30.0, 5.0, 1.0, "Код", "#", Null, "r", "v"},
                                              {21.0, 12.0, 30.0, 4.0, 1.0, "Дата", "", "", "l", ""},
                                              {0.0, 13.0, 30.0, 4.0, 1.0, "Корень", "", "", "", ""},
                                          });
    ASSERT_TRUE(root.LoadFolderColumns(columns, error)) << error.toStdString();
    // The column with folder_code 0 is the only one on the root.
    EXPECT_EQ(root.Columns.Count(), 1);
    ASSERT_EQ(store->Columns.Count(), 1);
    // Unlike entity parameters, folder columns come out in upper case: 'r' and 'v' become 'R' and
    // 'V'. A null titleAlign stays null.
    EXPECT_EQ(store->Columns.Items(0)->dataAlign, QChar(u'R'));
    EXPECT_EQ(store->Columns.Items(0)->titleOrientation, QChar(u'V'));
    EXPECT_TRUE(store->Columns.Items(0)->titleAlign.isNull());
    ASSERT_EQ(acts->Columns.Count(), 2);
    EXPECT_EQ(acts->Columns.Items(0)->Title(), QStringLiteral("Номер"));
    // A negative width is kept as it is.
    EXPECT_EQ(acts->Columns.Items(0)->colWidth, -40);
    // 'c' becomes 'C'. An empty dataAlign gives a null character.
    EXPECT_EQ(acts->Columns.Items(0)->titleAlign, QChar(u'C'));
    EXPECT_TRUE(acts->Columns.Items(0)->dataAlign.isNull());
    acts->Columns.Sort(1);
    // colOrder 1 (Дата) now comes before colOrder 2 (Номер).
    EXPECT_EQ(acts->Columns.Items(0)->Title(), QStringLiteral("Дата"));

    TFolderColumn copy;
    // After the sort Items(1) is the Номер column, so Assign copies parm 10 and the order 2 read
    // from colWrder.
    copy.Assign(*acts->Columns.Items(1));
    EXPECT_EQ(copy.parm_code, 10);
    EXPECT_EQ(copy.colOrder, 2);
}

TEST(Folders, FolderColumnsReadTheColumnColWrder)
{
    TNodePrototype root;
    QString error;
    // The source names the column colOrder. The loader asks for colWrder and fails naming it.
    EXPECT_FALSE(root.LoadFolderColumns(
        VectorRowSource({"folder_code", "parm_code", "colWidth", "specialSign", "colOrder", "titleText",
                         "displayFormat", "titleAlign", "dataAlign", "titleOrientation"}),
        error));
    EXPECT_EQ(error, QStringLiteral("Поле 'colWrder' не найдено"));
}

TEST(VarTypesAndUser, LoadFromRows)
{
    TqvVarTypes types;
    QString error;
    ASSERT_TRUE(types.LoadVarTypes(VectorRowSource({"varType_id", "varType_name", "varOrigin_type", "varType_descr",
                                                    "varEditorDLL", "varEditorGUID", "varType_rem"},
                                                   {{1, "int", 0, "Целое", "", "", ""}, {2, "str", 1, "", "", "", ""}}),
                                   error));
    ASSERT_EQ(types.Count(), 2);
    EXPECT_EQ(types.Items(1)->varType_name, "str");
    EXPECT_EQ(types.Items(1)->varOrigin_type, 1);

    TUserInfo user;
    const QString longName(300, QChar(u'ж'));
    // The second row is not used: every text checked comes from the first. The 300-character name
    // is kept whole, unlike entity texts, which are cut to 255.
    ASSERT_TRUE(user.Load(VectorRowSource({"uid", "gid", "srvName", "engDescr", "rusDescr", "prnLabel",
                                           "grpEngDescr", "grpRusDescr", "grpPrnLabel"},
                                          {{5, 2, "oper", "Operator", longName, "OP", "Ops", "Операторы", "ОП"},
                                           {6, 3, "x", "", "", "", "", "", ""}}),
                          error));
    // Indices 0 to 8 give the nine columns in order, with numbers turned into text.
    const QList<QPair<int, QString>> texts{{0, "5"}, {1, "2"}, {2, "oper"}, {3, "Operator"}, {4, longName},
                                           {5, "OP"}, {6, "Ops"}, {7, QStringLiteral("Операторы")},
                                           {8, QStringLiteral("ОП")}};
    for (const auto &t : texts) {
        QString text;
        EXPECT_TRUE(user.Text(t.first, text));
        EXPECT_EQ(text, t.second) << t.first;
    }
    QString unchanged = "before";
    // Index 9 is out of range, so Text returns false and leaves its output untouched.
    EXPECT_FALSE(user.Text(9, unchanged));
    EXPECT_EQ(unchanged, "before");
}
