select raiserror('Заявка ГУ-12 не найдена: возможно, её удалил другой пользователь.')
where not exists (select 1 from rwGU12doc where gu12doc_id = @gu12doc_id);
delete from rwGU12doc where gu12doc_id = @gu12doc_id;
select 1 as result;
-- Deletes the application unless receiving acts still refer to it; answers 1.
-- @param @gu12doc_id int
-- @resultset
-- @column result int not null
