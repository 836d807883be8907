-- Domain catalog: the documents. Its tables arrive with the editors that keep them.

-- ---------------------------------------------------------------- reference books
-- Countries and business partners as the pickers of the reference books read
-- them; their own editors extend these tables.
create table refCountry (
    country_a2id char(2) not null primary key collate RU_CI,
    country_a3id char(3) collate RU_CI,
    country_rname nvarchar(100) collate RU_CI,
    country_ename nvarchar(100) collate RU_CI
);

-- partner_roles: 1 stevedore, 2 shipper, 4 consignee, 8 trader, 16 forwarder, 32 agent, 64 ship owner.
create table refPartner (
    partner_id integer primary key autoincrement,
    partner_roles int not null default 0,
    partner_archiveSign char(1) not null default 'N' check (partner_archiveSign in ('Y', 'N')),
    partner_rname nvarchar(100) collate RU_CI,
    partner_rsname nvarchar(25) collate RU_CI,
    partner_ename nvarchar(100) collate RU_CI,
    partner_esname nvarchar(25) collate RU_CI
);

create table refCargoGroupp (
    cargoGroupp_id integer primary key autoincrement,
    cargoGroupp_nativeCode nvarchar(20) collate RU_CI,
    cargoGroupp_rshort nvarchar(32) collate RU_CI,
    cargoGroupp_eshort nvarchar(32) collate RU_CI,
    cargoGroupp_rname nvarchar(255) collate RU_CI,
    cargoGroupp_ename nvarchar(255) collate RU_CI,
    archive_sign char(1) not null default 'N' check (archive_sign in ('Y', 'N'))
);

-- cargoJoin_code ties cargoes that count as one; a new cargo joins itself.
create table refCargo (
    cargo_id integer primary key autoincrement,
    cargo_nativeCode nvarchar(20) collate RU_CI,
    cargo_rshort nvarchar(32) collate RU_CI,
    cargo_eshort nvarchar(32) collate RU_CI,
    cargo_rname nvarchar(255) collate RU_CI,
    cargo_ename nvarchar(255) collate RU_CI,
    archive_sign char(1) not null default 'N' check (archive_sign in ('Y', 'N')),
    cargoJoin_code int,
    cargoGroupp_code int references refCargoGroupp (cargoGroupp_id)
);

create table refPacket (
    packet_id integer primary key autoincrement,
    packet_rshort nvarchar(32) collate RU_CI,
    packet_eshort nvarchar(32) collate RU_CI,
    packet_rname nvarchar(255) collate RU_CI,
    packet_ename nvarchar(255) collate RU_CI,
    packet_nativeCode nvarchar(20) collate RU_CI,
    archive_sign char(1) not null default 'N' check (archive_sign in ('Y', 'N'))
);

-- Port districts; regionOwner_code is the district's stevedore.
create table refRegion (
    region_id integer primary key autoincrement,
    region_sname char(7) collate RU_CI,
    region_name nvarchar(30) collate RU_CI,
    regionOwner_code int references refPartner (partner_id)
);

create table refStorage (
    storage_id integer primary key autoincrement,
    storage_sname nvarchar(7) collate RU_CI,
    storage_name nvarchar(30) collate RU_CI,
    region_code int references refRegion (region_id)
);

-- Storage areas; region_code follows the warehouse's district.
create table refStoragePlace (
    splace_id integer primary key autoincrement,
    storage_code int not null references refStorage (storage_id),
    region_code int references refRegion (region_id),
    splace_name nvarchar(20) collate RU_CI,
    covered char(3) collate RU_CI check (covered is null or covered in ('ОТК', 'ЗАК', 'РЕФ', 'НЕТ')),
    splace_remark nvarchar(50) collate RU_CI,
    archive_sign char(1) not null default 'N' check (archive_sign in ('Y', 'N'))
);

-- Loading and discharge places: railway stations ('ЖДС') and sea ports ('М/П').
create table refDockPlace (
    dockPlace_id integer primary key autoincrement,
    dockPlace_type nvarchar(10) collate RU_CI check (dockPlace_type is null or dockPlace_type in ('ЖДС', 'М/П')),
    country_a2code char(2) collate RU_CI references refCountry (country_a2id),
    dockPlace_rname nvarchar(60) collate RU_CI,
    dockPlace_ename nvarchar(60) collate RU_CI,
    dockPlace_nativeCode nvarchar(20) collate RU_CI
);

-- The folders' lists.
create view vrefCountry as
select country_a2id, country_a3id, country_rname, country_ename from refCountry;

create view vrefPartner as
select partner_id, partner_roles, partner_archiveSign, partner_rname, partner_rsname, partner_ename, partner_esname,
       case when partner_roles & 1 <> 0 then 1 else 0 end as stevedore_role,
       case when partner_roles & 2 <> 0 then 1 else 0 end as shipper_role,
       case when partner_roles & 4 <> 0 then 1 else 0 end as consignee_role,
       case when partner_roles & 8 <> 0 then 1 else 0 end as trader_role,
       case when partner_roles & 16 <> 0 then 1 else 0 end as forwarder_role,
       case when partner_roles & 32 <> 0 then 1 else 0 end as agent_role,
       case when partner_roles & 64 <> 0 then 1 else 0 end as shipOwner_role
from refPartner;

create view vrefCargoGroupp as
select cargoGroupp_id, cargoGroupp_nativeCode, cargoGroupp_rshort, cargoGroupp_eshort, cargoGroupp_rname,
       cargoGroupp_ename, archive_sign
from refCargoGroupp;

create view vrefCargo as
select c.cargo_id, c.cargo_nativeCode, c.cargo_rshort, c.cargo_eshort, c.cargo_rname, c.cargo_ename, c.archive_sign,
       c.cargoJoin_code, c.cargoGroupp_code, g.cargoGroupp_rshort, g.cargoGroupp_eshort, g.cargoGroupp_rname,
       g.cargoGroupp_ename
from refCargo c
left join refCargoGroupp g on g.cargoGroupp_id = c.cargoGroupp_code;

create view vrefPacket as
select packet_id, packet_rshort, packet_eshort, packet_rname, packet_ename, packet_nativeCode, archive_sign
from refPacket;

create view vrefRegion as
select r.region_id, r.region_sname, r.region_name, r.regionOwner_code, p.partner_rname, p.partner_rsname
from refRegion r
left join refPartner p on p.partner_id = r.regionOwner_code;

create view vrefStorage as
select s.storage_id, s.storage_sname, s.storage_name, s.region_code, r.region_sname, r.region_name,
       r.regionOwner_code, p.partner_rname, p.partner_rsname
from refStorage s
left join refRegion r on r.region_id = s.region_code
left join refPartner p on p.partner_id = r.regionOwner_code;

create view vrefStoragePlace as
select sp.splace_id, sp.storage_code, sp.region_code, s.storage_sname, r.region_sname, sp.splace_name, sp.covered,
       sp.splace_remark, sp.archive_sign
from refStoragePlace sp
join refStorage s on s.storage_id = sp.storage_code
left join refRegion r on r.region_id = sp.region_code;

create view vrefDockPlace as
select d.dockPlace_id, d.dockPlace_type, d.country_a2code, c.country_rname, c.country_ename, d.dockPlace_rname,
       d.dockPlace_ename, d.dockPlace_nativeCode
from refDockPlace d
left join refCountry c on c.country_a2id = d.country_a2code;

-- Demo rows.
insert into refCountry (country_a2id, country_a3id, country_rname, country_ename)
values ('RU', 'RUS', 'Россия', 'Russia'), ('CN', 'CHN', 'Китай', 'China'), ('JP', 'JPN', 'Япония', 'Japan'),
       ('KR', 'KOR', 'Корея', 'Korea'), ('KZ', 'KAZ', 'Казахстан', 'Kazakhstan');

insert into refPartner (partner_id, partner_roles, partner_rname, partner_rsname, partner_ename, partner_esname)
values (1, 1, 'ООО «Морской стивидор»', 'Морстив', 'Sea Stevedoring Ltd', 'SeaStev'),
       (2, 1 + 16, 'АО «Восточный порт»', 'Вост. порт', 'Vostochny Port JSC', 'VPort'),
       (3, 2, 'ООО «Уголь-Экспорт»', 'Уголь-Эксп', 'Coal Export Ltd', 'CoalExp'),
       (4, 4 + 8, 'Korea Trading Co', 'KTC', 'Korea Trading Co', 'KTC');

insert into refCargoGroupp (cargoGroupp_id, cargoGroupp_nativeCode, cargoGroupp_rshort, cargoGroupp_eshort,
                            cargoGroupp_rname, cargoGroupp_ename, archive_sign)
values (1, '01', 'Навал', 'Bulk', 'Навалочные грузы', 'Bulk cargo', 'N'),
       (2, '02', 'Генерал', 'General', 'Генеральные грузы', 'General cargo', 'N'),
       (3, '03', 'Лес', 'Timber', 'Лесные грузы', 'Timber', 'N');

insert into refCargo (cargo_id, cargo_nativeCode, cargo_rshort, cargo_eshort, cargo_rname, cargo_ename, archive_sign,
                      cargoJoin_code, cargoGroupp_code)
values (1, '2701', 'Уголь', 'Coal', 'Уголь каменный', 'Coal', 'N', 1, 1),
       (2, '7208', 'Прокат', 'Steel', 'Прокат черных металлов', 'Rolled steel', 'N', 2, 2),
       (3, '4403', 'Кругляк', 'Logs', 'Лесоматериалы круглые', 'Round logs', 'N', 3, 3);

insert into refPacket (packet_id, packet_rshort, packet_eshort, packet_rname, packet_ename, packet_nativeCode,
                       archive_sign)
values (1, 'Навал', 'Bulk', 'Навалом', 'In bulk', 'NE', 'N'),
       (2, 'Мешок', 'Bag', 'Мешки', 'Bags', 'BG', 'N'),
       (3, 'Пачка', 'Bundle', 'Пачки', 'Bundles', 'BE', 'N');

insert into refRegion (region_id, region_sname, region_name, regionOwner_code)
values (1, 'Р-1', 'Первый грузовой район', 1), (2, 'Р-2', 'Второй грузовой район', 2);

insert into refStorage (storage_id, storage_sname, storage_name, region_code)
values (1, 'С-1', 'Угольный склад', 1), (2, 'С-2', 'Крытый склад', 2);

insert into refStoragePlace (splace_id, storage_code, region_code, splace_name, covered, splace_remark, archive_sign)
values (1, 1, 1, 'Пл-1', 'ОТК', 'у первого причала', 'N'), (2, 2, 2, 'Пл-2', 'ЗАК', null, 'N');

insert into refDockPlace (dockPlace_id, dockPlace_type, country_a2code, dockPlace_rname, dockPlace_ename,
                          dockPlace_nativeCode)
values (1, 'М/П', 'RU', 'Находка', 'Nakhodka', 'RUNJK'), (2, 'ЖДС', 'RU', 'Мыс Астафьева', 'Mys Astafyeva', '984700'),
       (3, 'М/П', 'JP', 'Иокогама', 'Yokohama', 'JPYOK');
