-- Vessel calls: one arrival of a vessel at the port, with its statuses, the
-- folder list, the list of vessels met so far, and demo calls.

-- arrivalStatus: 1 nominated, 4 approaching, 8 at the roads, 256 in work,
-- 512 sailed, 1024 archive.
create table dspArrivalStatus (
    arrivalStatus int not null primary key,
    arrivalStatus_name nvarchar(30) collate RU_CI
);
insert into dspArrivalStatus (arrivalStatus, arrivalStatus_name)
values (1, 'НОМИНИРОВАННЫЕ'), (4, 'НА ПОДХОДЕ'), (8, 'НА РЕЙДЕ'), (256, 'ПОД ОБРАБОТКОЙ'),
       (512, 'УШЕДШИЕ ИЗ ПОРТА'), (1024, 'АРХИВ');

create table dspVesselArrival (
    arrival_id integer primary key autoincrement,
    arrivalStatus int references dspArrivalStatus (arrivalStatus),
    flag_a2code char(2) collate RU_CI references refCountry (country_a2id),
    vehicle_ename nvarchar(30) collate RU_CI,
    vehicle_rname nvarchar(30) collate RU_CI,
    arive_date datetime,
    sailing_date datetime,
    manifest_date datetime,
    genAct_date datetime,
    driverName nvarchar(100) collate RU_CI,
    vehicleOwner_code int references refPartner (partner_id),
    vehicleOwner_ename nvarchar(100) collate RU_CI,
    vehicleOwner_rname nvarchar(100) collate RU_CI,
    expAgent_code int references refPartner (partner_id),
    expAgent_ename nvarchar(100) collate RU_CI,
    expAgent_rname nvarchar(100) collate RU_CI,
    impAgent_code int references refPartner (partner_id),
    impAgent_ename nvarchar(100) collate RU_CI,
    impAgent_rname nvarchar(100) collate RU_CI,
    expFolderNumber nvarchar(15) collate RU_CI,
    impFolderNumber nvarchar(15) collate RU_CI
);

-- The folder list: every column of a call under the names its readers use
-- (load orders, bills of lading, the bill creation command and the reports
-- pick arrival_id, the vessel names, the flag, the dates, the captain and the
-- owner from here), the flag's names and the status caption.
create view vdspVesselArrival as
select a.arrival_id, a.arrivalStatus, s.arrivalStatus_name, a.flag_a2code, c.country_rname as flag_rname,
       c.country_ename as flag_ename, a.vehicle_ename, a.vehicle_rname, a.arive_date, a.sailing_date,
       a.manifest_date, a.genAct_date, a.driverName, a.vehicleOwner_code, a.vehicleOwner_ename,
       a.vehicleOwner_rname, a.expAgent_code, a.expAgent_ename, a.expAgent_rname, a.impAgent_code,
       a.impAgent_ename, a.impAgent_rname, a.expFolderNumber, a.impFolderNumber
from dspVesselArrival a
left join refCountry c on c.country_a2id = a.flag_a2code
left join dspArrivalStatus s on s.arrivalStatus = a.arrivalStatus;

-- The vessels: every English vessel name of the calls, with its Russian name
-- as last written.
create view vdspVehicle as
select a.vehicle_ename, a.vehicle_rname
from dspVesselArrival a
where a.vehicle_ename is not null and trim(a.vehicle_ename) <> ''
  and a.arrival_id = (select max(b.arrival_id) from dspVesselArrival b where b.vehicle_ename = a.vehicle_ename);

insert into dspVesselArrival (arrival_id, arrivalStatus, flag_a2code, vehicle_ename, vehicle_rname, arive_date,
                              sailing_date, manifest_date, genAct_date, driverName, vehicleOwner_ename,
                              expAgent_ename, impAgent_ename, expFolderNumber, impFolderNumber)
values (1, 512, 'RU', 'KAPITAN LUKHMANOV', 'КАПИТАН ЛУХМАНОВ', '2026-10-02 06:30:00', '2026-10-06 18:00:00',
        '2026-10-06 00:00:00', '2026-10-07 00:00:00', 'Соколов А.В.', 'Far East Shipping Co',
        'Sea Agency Ltd', 'Sea Agency Ltd', 'Э-0412', 'И-0388'),
       (2, 256, 'CN', 'HAI YANG 7', 'ХАЙ ЯН 7', '2026-12-10 09:00:00', null, null, null, 'Li Wei',
        'COSCO Bulk', 'Sea Agency Ltd', 'Port Agency', 'Э-0455', 'И-0421'),
       (3, 4, 'KR', 'PAN HOPE', 'ПАН ХОУП', '2026-12-18 12:00:00', null, null, null, null, 'Pan Ocean',
        null, 'Port Agency', null, null),
       (4, 1, 'RU', 'KAPITAN LUKHMANOV', 'КАПИТАН ЛУХМАНОВ', null, null, null, null, 'Соколов А.В.',
        'Far East Shipping Co', null, null, null, null);
