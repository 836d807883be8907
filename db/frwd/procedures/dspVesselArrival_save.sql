select raiserror('Судозаход не найден: возможно, его удалил другой пользователь.')
where @arrival_id is not null and not exists (select 1 from dspVesselArrival where arrival_id = @arrival_id);
select raiserror('Неизвестный статус судозахода.')
where @arrivalStatus is not null and not exists (select 1 from dspArrivalStatus where arrivalStatus = @arrivalStatus);
select raiserror('Страна флага не найдена в справочнике стран.')
where @flag_a2code is not null and not exists (select 1 from refCountry where country_a2id = @flag_a2code);
select raiserror('Судовладелец не найден в справочнике бизнес-партнеров.')
where @vehicleOwner_code is not null and not exists (select 1 from refPartner where partner_id = @vehicleOwner_code);
select raiserror('Агент на отходе не найден в справочнике бизнес-партнеров.')
where @expAgent_code is not null and not exists (select 1 from refPartner where partner_id = @expAgent_code);
select raiserror('Агент на приходе не найден в справочнике бизнес-партнеров.')
where @impAgent_code is not null and not exists (select 1 from refPartner where partner_id = @impAgent_code);
insert into dspVesselArrival (arrivalStatus, flag_a2code, vehicle_ename, vehicle_rname, arive_date, sailing_date,
                              manifest_date, genAct_date, driverName, vehicleOwner_code, vehicleOwner_ename,
                              vehicleOwner_rname, expAgent_code, expAgent_ename, expAgent_rname, impAgent_code,
                              impAgent_ename, impAgent_rname, expFolderNumber, impFolderNumber)
select @arrivalStatus, @flag_a2code, @vehicle_ename, @vehicle_rname, @arive_date, @sailing_date, @manifest_date,
       @genAct_date, @driverName, @vehicleOwner_code, @vehicleOwner_ename, @vehicleOwner_rname, @expAgent_code,
       @expAgent_ename, @expAgent_rname, @impAgent_code, @impAgent_ename, @impAgent_rname, @expFolderNumber,
       @impFolderNumber
where @arrival_id is null;
update dspVesselArrival
set arrivalStatus = @arrivalStatus, flag_a2code = @flag_a2code, vehicle_ename = @vehicle_ename,
    vehicle_rname = @vehicle_rname, arive_date = @arive_date, sailing_date = @sailing_date,
    manifest_date = @manifest_date, genAct_date = @genAct_date, driverName = @driverName,
    vehicleOwner_code = @vehicleOwner_code, vehicleOwner_ename = @vehicleOwner_ename,
    vehicleOwner_rname = @vehicleOwner_rname, expAgent_code = @expAgent_code, expAgent_ename = @expAgent_ename,
    expAgent_rname = @expAgent_rname, impAgent_code = @impAgent_code, impAgent_ename = @impAgent_ename,
    impAgent_rname = @impAgent_rname, expFolderNumber = @expFolderNumber, impFolderNumber = @impFolderNumber
where arrival_id = @arrival_id;
select 1 as result, ifnull(@arrival_id, last_insert_rowid()) as arrival_id;
-- Inserts the call when its key is null, otherwise updates it; answers one
-- row: a non-zero result and the call's key. The flag's names come from the
-- country book and are not taken.
-- @param @arrival_id int
-- @param @arrivalStatus int
-- @param @flag_a2code char(2)
-- @param @vehicle_ename nvarchar(30)
-- @param @vehicle_rname nvarchar(30)
-- @param @arive_date datetime
-- @param @sailing_date datetime
-- @param @manifest_date datetime
-- @param @genAct_date datetime
-- @param @driverName nvarchar(100)
-- @param @vehicleOwner_code int
-- @param @vehicleOwner_ename nvarchar(100)
-- @param @vehicleOwner_rname nvarchar(100)
-- @param @expAgent_code int
-- @param @expAgent_ename nvarchar(100)
-- @param @expAgent_rname nvarchar(100)
-- @param @impAgent_code int
-- @param @impAgent_ename nvarchar(100)
-- @param @impAgent_rname nvarchar(100)
-- @param @expFolderNumber nvarchar(15)
-- @param @impFolderNumber nvarchar(15)
-- @resultset
-- @column result int not null
-- @column arrival_id int
