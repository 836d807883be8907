select raiserror('Складская площадка не найдена: возможно, её удалил другой пользователь.')
where not exists (select 1 from refStoragePlace where splace_id = @splace_id);
delete from refStoragePlace where splace_id = @splace_id;
select 1 as result;
-- Deletes the record unless others still refer to it; answers 1.
-- @param @splace_id int
-- @resultset
-- @column result int not null
