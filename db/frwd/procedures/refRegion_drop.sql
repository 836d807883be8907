select raiserror('Район не найден: возможно, его удалил другой пользователь.')
where not exists (select 1 from refRegion where region_id = @region_id);
select raiserror('Район нельзя удалить: к нему относятся склады. Сначала переведите склады в другой район.')
from refStorage
where region_code = @region_id
limit 1;
select raiserror('Район нельзя удалить: к нему относятся складские площадки.')
from refStoragePlace
where region_code = @region_id
limit 1;
delete from refRegion where region_id = @region_id;
select 1 as result;
-- Deletes the record unless others still refer to it; answers 1.
-- @param @region_id int
-- @resultset
-- @column result int not null
