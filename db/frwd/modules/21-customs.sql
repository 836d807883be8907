-- Customs declarations: the types of customs documents, the declarations with
-- their declared totals, and the declared cargoes of each declaration.
-- Receiving act items refer to a declaration (cstmDeclDoc_code) and to one of
-- its cargoes (cstmDeclCargo_code); reports read the declared quantities here.

create table cstmDocType (
    cstmDocType_id nvarchar(3) not null primary key collate RU_CI,
    cstmDocType_descr nvarchar(80) collate RU_CI
);

-- cstmDocStatus: 0 current, 1 written off to the archive.
create table cstmDeclDoc (
    cstmDeclDoc_id integer primary key autoincrement,
    cstmDocStatus int not null default 0 check (cstmDocStatus in (0, 1)),
    cstmDocType_code nvarchar(3) collate RU_CI references cstmDocType (cstmDocType_id),
    cstmDocNumber nvarchar(23) collate RU_CI,
    dateBegin datetime,
    dateReturn datetime,
    totalWeightGross decimal(12, 3) not null default 0,
    totalWeightNett decimal(12, 3) not null default 0,
    totalPlaceCount int not null default 0,
    totalCargoAmount decimal(12, 3) not null default 0
);
create index cstmDeclDoc_number on cstmDeclDoc (cstmDocNumber);

-- One row per goods item of a declaration; cstmDeclCargo_SN is its number there.
create table cstmDeclCargo (
    cstmDeclCargo_id integer primary key autoincrement,
    cstmDeclDoc_code int not null references cstmDeclDoc (cstmDeclDoc_id),
    cstmDeclCargo_SN int,
    cstmCargo_code nvarchar(12) collate RU_CI,
    cargoDescription nvarchar(255) collate RU_CI,
    cargoWeightGross decimal(12, 3) not null default 0,
    cargoWeightNett decimal(12, 3) not null default 0,
    cargoPlaceCount int not null default 0,
    cargoAmount decimal(12, 3) not null default 0
);
create index cstmDeclCargo_doc on cstmDeclCargo (cstmDeclDoc_code, cstmDeclCargo_SN);

-- The list of document types (the type pickers).
create view vcstmDocType as
select cstmDocType_id, cstmDocType_descr from cstmDocType;

-- The declaration register.
create view vcstmDeclDoc as
select d.cstmDeclDoc_id, d.cstmDocStatus, d.cstmDocType_code, t.cstmDocType_descr, d.cstmDocNumber, d.dateBegin,
       d.dateReturn, d.totalWeightGross, d.totalWeightNett, d.totalPlaceCount, d.totalCargoAmount
from cstmDeclDoc d
left join cstmDocType t on t.cstmDocType_id = d.cstmDocType_code;

-- Declared cargoes with their declaration, under the names the receiving act
-- items use as well (cstmDeclCargo_descr is the goods description).
create view vcstmDeclCargo as
select c.cstmDeclCargo_id, c.cstmDeclDoc_code, c.cstmDeclCargo_SN, c.cstmCargo_code, c.cargoDescription,
       c.cargoDescription as cstmDeclCargo_descr, c.cargoWeightGross, c.cargoWeightNett, c.cargoPlaceCount,
       c.cargoAmount, d.cstmDocType_code, d.cstmDocNumber, d.cstmDocStatus
from cstmDeclCargo c
join cstmDeclDoc d on d.cstmDeclDoc_id = c.cstmDeclDoc_code;

-- ---------------------------------------------------------------- demo rows
insert into cstmDocType (cstmDocType_id, cstmDocType_descr)
values ('ДТ', 'Декларация на товары'),
       ('ПДТ', 'Предварительная декларация на товары'),
       ('ТД', 'Транзитная декларация');

insert into cstmDeclDoc (cstmDeclDoc_id, cstmDocStatus, cstmDocType_code, cstmDocNumber, dateBegin, dateReturn,
                         totalWeightGross, totalWeightNett, totalPlaceCount, totalCargoAmount)
values (1, 0, 'ДТ', '10702030/011226/0012345', '2026-12-01 00:00:00', null, 250000, 249000, 120, 249),
       (2, 1, 'ДТ', '10702030/151126/0011020', '2026-11-15 00:00:00', '2026-12-10 00:00:00', 64000, 63800, 40, 64);

insert into cstmDeclCargo (cstmDeclCargo_id, cstmDeclDoc_code, cstmDeclCargo_SN, cstmCargo_code, cargoDescription,
                           cargoWeightGross, cargoWeightNett, cargoPlaceCount, cargoAmount)
values (1, 1, 1, '7208510009', 'Прокат плоский горячекатаный нелегированный', 150000, 149400, 70, 149.4),
       (2, 1, 2, '7208520009', 'Прокат плоский горячекатаный, толщина 4,75-10 мм', 100000, 99600, 50, 99.6),
       (3, 2, 1, '7601100000', 'Алюминий необработанный нелегированный', 64000, 63800, 40, 63.8);
