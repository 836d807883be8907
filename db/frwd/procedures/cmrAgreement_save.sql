-- Inserts the contract when its key is null, otherwise updates it; answers one
-- row: a non-zero result and the contract's key.
-- @param @agreement_id int
-- @param @agrNumber nvarchar(20)
-- @param @agrStartDate datetime
-- @param @agrStatus int
-- @param @client_code int
-- @param @executor_code int
-- @resultset
-- @column result int not null
-- @column agreement_id int
select raiserror('Договор не найден: возможно, его удалил другой пользователь.')
where @agreement_id is not null and not exists (select 1 from cmrAgreement where agreement_id = @agreement_id);
select raiserror('Не указан номер договора.')
where trim(ifnull(@agrNumber, '')) = '';
select raiserror('Неизвестный статус договора.')
where @agrStatus is not null and @agrStatus not in (0, 1, 2, 4, 8);
insert into cmrAgreement (agrNumber, agrStartDate, agrStatus, client_code, executor_code)
select @agrNumber, @agrStartDate, ifnull(@agrStatus, 0), @client_code, @executor_code
where @agreement_id is null;
update cmrAgreement
set agrNumber = @agrNumber, agrStartDate = @agrStartDate, agrStatus = ifnull(@agrStatus, 0),
    client_code = @client_code, executor_code = @executor_code
where agreement_id = @agreement_id;
select 1 as result, ifnull(@agreement_id, last_insert_rowid()) as agreement_id;
