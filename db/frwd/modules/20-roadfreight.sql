-- Business partners' cards, contract cargo, commercial services and contracts
-- with their service lines: tables, the folders' lists and demo rows.

-- ---------------------------------------------------------------- partners
-- The card's data beyond what the reference book pickers read.
alter table refPartner add column partner_ITN nvarchar(12) collate RU_CI;
alter table refPartner add column partner_1Cid nvarchar(20) collate RU_CI;
alter table refPartner add column holding_code int references refPartner (partner_id);
alter table refPartner add column partner_cstmStrgName nvarchar(100) collate RU_CI;
alter table refPartner add column partner_cstmDeptName nvarchar(100) collate RU_CI;
alter table refPartner add column partner_cstmDeptCode nvarchar(20) collate RU_CI;
alter table refPartner add column partner_raddress nvarchar(255) collate RU_CI;
alter table refPartner add column partner_eaddress nvarchar(255) collate RU_CI;
alter table refPartner add column partner_rsaddress nvarchar(100) collate RU_CI;
alter table refPartner add column partner_esaddress nvarchar(100) collate RU_CI;

-- One partner with its holding's names, as the card loads it.
create view vrefPartnerCard as
select p.partner_id, p.partner_roles, p.partner_archiveSign, p.partner_ITN, p.partner_1Cid, p.holding_code,
       h.partner_rname as holding_rname, h.partner_ename as holding_ename,
       h.partner_rsname as holding_rsname, h.partner_esname as holding_esname,
       p.partner_cstmStrgName, p.partner_cstmDeptName, p.partner_cstmDeptCode,
       p.partner_rname, p.partner_ename, p.partner_rsname, p.partner_esname,
       p.partner_raddress, p.partner_eaddress, p.partner_rsaddress, p.partner_esaddress
from refPartner p
left join refPartner h on h.partner_id = p.holding_code;

-- ---------------------------------------------------------------- contract cargo and services
create table cmrCargo (
    comerCargo_id integer primary key autoincrement,
    comerCargo_nativeCode nvarchar(20) collate RU_CI,
    comerCargo_rshort nvarchar(32) collate RU_CI,
    comerCargo_eshort nvarchar(32) collate RU_CI,
    comerCargo_rname nvarchar(255) collate RU_CI,
    comerCargo_ename nvarchar(255) collate RU_CI,
    archive_sign char(1) not null default 'N' check (archive_sign in ('Y', 'N'))
);

-- service_topId groups services under a parent; service_srtInd orders them.
create table cmrService (
    service_id integer primary key autoincrement,
    service_topId int references cmrService (service_id),
    service_nCode nvarchar(20) collate RU_CI,
    service_rshort nvarchar(32) collate RU_CI,
    service_eshort nvarchar(32) collate RU_CI,
    service_rname nvarchar(255) collate RU_CI,
    service_ename nvarchar(255) collate RU_CI,
    service_srtInd int
);

-- ---------------------------------------------------------------- contracts
-- agrStatus: 0 draft, 1 in approval, 2 to be signed, 4 in work, 8 archived.
create table cmrAgreement (
    agreement_id integer primary key autoincrement,
    agrStatus int not null default 0 check (agrStatus in (0, 1, 2, 4, 8)),
    agrNumber nvarchar(20) not null collate RU_CI,
    agrStartDate datetime,
    client_code int references refPartner (partner_id),
    executor_code int references refPartner (partner_id)
);

create table cmrAgrService (
    agrService_id integer primary key autoincrement,
    agreement_code int not null references cmrAgreement (agreement_id),
    service_code int not null references cmrService (service_id),
    comerCargo_code int references cmrCargo (comerCargo_id),
    serviceAmount decimal(12, 3),
    agrService_rem nvarchar(255) collate RU_CI
);

-- The folders' lists.
create view vcmrCargo as
select comerCargo_id, comerCargo_nativeCode, comerCargo_rshort, comerCargo_eshort, comerCargo_rname,
       comerCargo_ename, archive_sign
from cmrCargo;

create view vcmrService as
select service_id, service_topId, service_nCode, service_rshort, service_eshort, service_rname, service_ename,
       service_srtInd
from cmrService;

create view vcmrAgreement as
select a.agreement_id, a.agrStatus,
       case a.agrStatus when 0 then 'ЧЕРНОВИК' when 1 then 'НА СОГЛАСОВАНИИ' when 2 then 'НА ПОДПИСИ'
                        when 4 then 'В РАБОТЕ' when 8 then 'АРХИВ' end as agrStatusName,
       a.agrNumber, a.agrStartDate, a.client_code, c.partner_rname as client_rname,
       a.executor_code, e.partner_rname as executor_rname
from cmrAgreement a
left join refPartner c on c.partner_id = a.client_code
left join refPartner e on e.partner_id = a.executor_code;

create view vcmrAgrService as
select l.agrService_id, l.agreement_code, l.serviceAmount, l.service_code, s.service_rname, l.comerCargo_code,
       g.comerCargo_rshort as comerCargo_name, g.comerCargo_nativeCode, l.agrService_rem
from cmrAgrService l
join cmrService s on s.service_id = l.service_code
left join cmrCargo g on g.comerCargo_id = l.comerCargo_code;

-- Demo rows.
update refPartner set partner_ITN = '2508001234', partner_raddress = 'г. Находка, ул. Портовая, 1',
                      partner_rsaddress = 'Находка', partner_cstmDeptName = 'Находкинская таможня',
                      partner_cstmDeptCode = '10714000'
where partner_id = 2;
update refPartner set holding_code = 2 where partner_id = 1;

insert into cmrCargo (comerCargo_id, comerCargo_nativeCode, comerCargo_rshort, comerCargo_eshort, comerCargo_rname,
                      comerCargo_ename)
values (1, '2701', 'Уголь', 'Coal', 'Уголь каменный', 'Hard coal'),
       (2, '7208', 'Прокат', 'Steel', 'Прокат плоский', 'Flat-rolled steel');

insert into cmrService (service_id, service_nCode, service_rshort, service_eshort, service_rname, service_ename,
                        service_srtInd)
values (1, 'ПРР', 'Перевалка', 'Handling', 'Перевалка груза', 'Cargo handling', 1),
       (2, 'ХР', 'Хранение', 'Storage', 'Хранение груза', 'Cargo storage', 2);

insert into cmrAgreement (agreement_id, agrStatus, agrNumber, agrStartDate, client_code, executor_code)
values (1, 4, '15/2026', '2026-01-15 00:00:00', 3, 2);

insert into cmrAgrService (agrService_id, agreement_code, service_code, comerCargo_code, serviceAmount, agrService_rem)
values (1, 1, 1, 1, 120000.5, null),
       (2, 1, 2, 1, 30000, 'не более 30 суток');
