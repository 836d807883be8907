-- Domain catalog: the documents. Tables arrive with the editors that keep them.
create table qvCatalogInfo (
    info_id integer primary key autoincrement,
    infoText nvarchar(255) collate RU_CI
);
