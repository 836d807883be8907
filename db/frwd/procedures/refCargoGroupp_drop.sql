select raiserror('Группа грузов не найдена: возможно, её удалил другой пользователь.')
where not exists (select 1 from refCargoGroupp where cargoGroupp_id = @cargoGroupp_id);
select raiserror('Группу грузов нельзя удалить: в ней есть грузы. Сначала переведите эти грузы в другую группу.')
from refCargo
where cargoGroupp_code = @cargoGroupp_id
limit 1;
delete from refCargoGroupp where cargoGroupp_id = @cargoGroupp_id;
select 1 as result;
-- Deletes the record unless others still refer to it; answers 1.
-- @param @cargoGroupp_id int
-- @resultset
-- @column result int not null
