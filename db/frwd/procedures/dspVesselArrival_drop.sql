select raiserror('Судозаход не найден: возможно, его удалил другой пользователь.')
where not exists (select 1 from dspVesselArrival where arrival_id = @arrival_id);
select raiserror('Судозаход используется в инструкциях, поручениях на погрузку, коносаментах или справках о недогрузе: удалить его нельзя.')
where exists (select 1 from expLoadInstruction where arrival_code = @arrival_id)
   or exists (select 1 from expLoadOrder where arrival_code = @arrival_id)
   or exists (select 1 from expBillOfLading where arrival_code = @arrival_id)
   or exists (select 1 from expUnderloadList where arrival_code = @arrival_id);
delete from dspVesselArrival where arrival_id = @arrival_id;
select 1 as result;
-- Deletes the call unless a loading document still refers to it; answers 1.
-- @param @arrival_id int
-- @resultset
-- @column result int not null
