select raiserror('Позиция справки о недогрузе не найдена: возможно, её удалил другой пользователь.')
where not exists (select 1 from expUnderloadListItem where ulItem_id = @ulItem_id);
delete from expUnderloadListItem where ulItem_id = @ulItem_id;
select 1 as result, @ulItem_id as ulItem_id;
-- Deletes an item of an underload list; answers 1.
-- @param @ulItem_id int
-- @resultset
-- @column result int not null
-- @column ulItem_id int
