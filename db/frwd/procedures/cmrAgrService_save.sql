-- Inserts the line when its key is null, otherwise updates it; answers one
-- row: a non-zero result and the line's key.
-- @param @agrService_id int
-- @param @agreement_code int
-- @param @service_code int
-- @param @comerCargo_code int
-- @param @serviceAmount decimal(12,3)
-- @param @agrService_rem nvarchar(255)
-- @resultset
-- @column result int not null
-- @column agrService_id int
select raiserror('Услуга договора не найдена: возможно, ее удалил другой пользователь.')
where @agrService_id is not null
  and not exists (select 1 from cmrAgrService where agrService_id = @agrService_id and agreement_code = @agreement_code);
select raiserror('Договор не найден.')
where not exists (select 1 from cmrAgreement where agreement_id = @agreement_code);
select raiserror('Не указана услуга.')
where @service_code is null or not exists (select 1 from cmrService where service_id = @service_code);
select raiserror('Груз по договору не найден.')
where @comerCargo_code is not null and not exists (select 1 from cmrCargo where comerCargo_id = @comerCargo_code);
insert into cmrAgrService (agreement_code, service_code, comerCargo_code, serviceAmount, agrService_rem)
select @agreement_code, @service_code, @comerCargo_code, @serviceAmount, @agrService_rem
where @agrService_id is null;
update cmrAgrService
set service_code = @service_code, comerCargo_code = @comerCargo_code, serviceAmount = @serviceAmount,
    agrService_rem = @agrService_rem
where agrService_id = @agrService_id;
select 1 as result, ifnull(@agrService_id, last_insert_rowid()) as agrService_id;
