-- Deletes the service unless contract lines or other services refer to it; answers 1.
-- @param @service_id int
-- @resultset
-- @column result int not null
select raiserror('Услуга не найдена: возможно, ее удалил другой пользователь.')
where not exists (select 1 from cmrService where service_id = @service_id);
select raiserror('Услугу нельзя удалить: она указана в договорах.')
where exists (select 1 from cmrAgrService where service_code = @service_id);
select raiserror('Услугу нельзя удалить: к ней относятся другие услуги.')
where exists (select 1 from cmrService where service_topId = @service_id);
delete from cmrService where service_id = @service_id;
select 1 as result;
