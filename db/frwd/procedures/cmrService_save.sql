-- Inserts the service when its key is null, otherwise updates it; answers one
-- row: a non-zero result and the service's key.
-- @param @service_id int
-- @param @service_topId int
-- @param @service_nCode nvarchar(20)
-- @param @service_rshort nvarchar(32)
-- @param @service_eshort nvarchar(32)
-- @param @service_rname nvarchar(255)
-- @param @service_ename nvarchar(255)
-- @param @service_srtInd int
-- @resultset
-- @column result int not null
-- @column service_id int
select raiserror('Услуга не найдена: возможно, ее удалил другой пользователь.')
where @service_id is not null and not exists (select 1 from cmrService where service_id = @service_id);
select raiserror('Не указано наименование услуги.')
where trim(ifnull(@service_rname, '')) = '';
select raiserror('Вышестоящая услуга не найдена.')
where @service_topId is not null and not exists (select 1 from cmrService where service_id = @service_topId);
insert into cmrService (service_topId, service_nCode, service_rshort, service_eshort, service_rname, service_ename,
                        service_srtInd)
select @service_topId, @service_nCode, @service_rshort, @service_eshort, @service_rname, @service_ename, @service_srtInd
where @service_id is null;
update cmrService
set service_topId = @service_topId, service_nCode = @service_nCode, service_rshort = @service_rshort,
    service_eshort = @service_eshort, service_rname = @service_rname, service_ename = @service_ename,
    service_srtInd = @service_srtInd
where service_id = @service_id;
select 1 as result, ifnull(@service_id, last_insert_rowid()) as service_id;
