select raiserror('Справка о недогрузе не найдена: возможно, её удалил другой пользователь.')
where not exists (select 1 from expUnderloadList where underloadList_id = @underloadList_id);
delete from expUnderloadListItem where underloadList_code = @underloadList_id;
delete from expUnderloadList where underloadList_id = @underloadList_id;
select 1 as result;
-- Deletes an underload list with its items; answers 1.
-- @param @underloadList_id int
-- @resultset
-- @column result int not null
