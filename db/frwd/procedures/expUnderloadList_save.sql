select raiserror('Запись не найдена: возможно, её удалил другой пользователь.')
where @underloadList_id is not null and not exists (select 1 from expUnderloadList where underloadList_id = @underloadList_id);
insert into expUnderloadList (underloadList_number, underloadList_date, arrival_code)
select @underloadList_number, @underloadList_date, @arrival_code
where @underloadList_id is null;
update expUnderloadList set underloadList_number = @underloadList_number, underloadList_date = @underloadList_date, arrival_code = @arrival_code
where underloadList_id = @underloadList_id;
select 1 as result, ifnull(@underloadList_id, last_insert_rowid()) as underloadList_id;
-- Inserts an underload list when its key is null, otherwise updates it; answers
-- one row: a non-zero result and the key.
-- @param @underloadList_id int
-- @param @underloadList_number nvarchar(30)
-- @param @underloadList_date datetime
-- @param @arrival_code int
-- @resultset
-- @column result int not null
-- @column underloadList_id int
