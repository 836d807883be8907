select raiserror('Место погрузки/выгрузки не найдено: возможно, его удалил другой пользователь.')
where not exists (select 1 from refDockPlace where dockPlace_id = @dockPlace_id);
delete from refDockPlace where dockPlace_id = @dockPlace_id;
select 1 as result;
-- Deletes the record unless others still refer to it; answers 1.
-- @param @dockPlace_id int
-- @resultset
-- @column result int not null
