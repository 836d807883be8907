select raiserror('Заявка ГУ-12 не найдена: возможно, её удалил другой пользователь.')
where not exists (select 1 from rwGU12doc where gu12doc_id = @gu12doc_id);
select raiserror('Заявку ГУ-12 нельзя удалить: она указана в приемном акте № ' || ifnull(a.recAct_number, '') || '.')
from expRecAct a
where a.gu12doc_code = @gu12doc_id
order by a.recAct_number
limit 1;
delete from rwGU12doc where gu12doc_id = @gu12doc_id;
select 1 as result;
-- Deletes the application unless receiving acts still refer to it; answers 1.
-- @param @gu12doc_id int
-- @resultset
-- @column result int not null
