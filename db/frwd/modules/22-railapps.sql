-- GU-12 applications: the railway's applications for the carriage of goods.
-- Receiving acts refer to one by gu12doc_code.

create table rwGU12doc (
    gu12doc_id integer primary key autoincrement,
    gu12doc_number nvarchar(40) collate RU_CI,
    gu12doc_regDate datetime,
    gu12_rwCarCount int,
    gu12_crgWghtNt decimal(12, 3)
);

create view vrwGU12doc as
select gu12doc_id, gu12doc_number, gu12doc_regDate, gu12_rwCarCount, gu12_crgWghtNt from rwGU12doc;

insert into rwGU12doc (gu12doc_id, gu12doc_number, gu12doc_regDate, gu12_rwCarCount, gu12_crgWghtNt)
values (1, '0012345678', '2026-11-28 00:00:00', 60, 4020),
       (2, '0012345912', '2026-12-05 00:00:00', 25, 1675.5);
