select raiserror('Груз не найден: возможно, его удалил другой пользователь.')
where not exists (select 1 from refCargo where cargo_id = @cargo_id);
select raiserror('Груз нельзя удалить: с ним объединены другие грузы.')
from refCargo
where cargoJoin_code = @cargo_id and cargo_id <> @cargo_id
limit 1;
select raiserror('Груз нельзя удалить: он указан в приемном акте № ' || ifnull(a.recAct_number, '') || '.')
from expRecAct a
where a.mainCargo_code = @cargo_id
   or exists (select 1 from expRaItem i where i.recAct_code = a.recAct_id and i.cargo_code = @cargo_id)
order by a.recAct_number
limit 1;
delete from refCargo where cargo_id = @cargo_id;
select 1 as result;
-- Deletes the record unless others still refer to it; answers 1.
-- @param @cargo_id int
-- @resultset
-- @column result int not null
