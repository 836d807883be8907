select raiserror('Складская площадка не найдена: возможно, её удалил другой пользователь.')
where not exists (select 1 from refStoragePlace where splace_id = @splace_id);
select raiserror('Складскую площадку нельзя удалить: она указана в приемном акте № ' || ifnull(a.recAct_number, '') || '.')
from expRecAct a
where exists (select 1 from expRaItem i where i.recAct_code = a.recAct_id and i.splace_code = @splace_id)
order by a.recAct_number
limit 1;
delete from refStoragePlace where splace_id = @splace_id;
select 1 as result;
-- Deletes the record unless others still refer to it; answers 1.
-- @param @splace_id int
-- @resultset
-- @column result int not null
