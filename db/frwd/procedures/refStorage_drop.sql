select raiserror('Склад не найден: возможно, его удалил другой пользователь.')
where not exists (select 1 from refStorage where storage_id = @storage_id);
select raiserror('Склад нельзя удалить: на нём есть складские площадки. Сначала удалите их или переведите на другой склад.')
from refStoragePlace
where storage_code = @storage_id
limit 1;
select raiserror('Склад нельзя удалить: он указан в приемном акте № ' || ifnull(a.recAct_number, '') || '.')
from expRecAct a
where a.storage_code = @storage_id
order by a.recAct_number
limit 1;
delete from refStorage where storage_id = @storage_id;
select 1 as result;
-- Deletes the record unless others still refer to it; answers 1.
-- @param @storage_id int
-- @resultset
-- @column result int not null
