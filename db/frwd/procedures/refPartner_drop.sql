-- Deletes the partner unless documents or other partners still refer to it; answers 1.
-- @param @partner_id int
-- @resultset
-- @column result int not null
select raiserror('Партнер не найден: возможно, его удалил другой пользователь.')
where not exists (select 1 from refPartner where partner_id = @partner_id);
select raiserror('Партнера нельзя удалить: он указан холдингом других партнеров.')
from refPartner
where holding_code = @partner_id
limit 1;
select raiserror('Партнера нельзя удалить: он указан стивидором района.')
from refRegion
where regionOwner_code = @partner_id
limit 1;
select raiserror('Партнера нельзя удалить: он указан в договорах.')
from cmrAgreement
where client_code = @partner_id or executor_code = @partner_id
limit 1;
select raiserror('Партнера нельзя удалить: он указан в судозаходе ' || ifnull(v.vehicle_rname, ifnull(v.vehicle_ename, '')) || '.')
from dspVesselArrival v
where v.vehicleOwner_code = @partner_id or v.expAgent_code = @partner_id or v.impAgent_code = @partner_id
order by v.arrival_id
limit 1;
select raiserror('Партнера нельзя удалить: он указан в приемном акте № ' || ifnull(a.recAct_number, '') || '.')
from expRecAct a
where a.shipper_code = @partner_id or a.trader_code = @partner_id
order by a.recAct_number
limit 1;
select raiserror('Партнера нельзя удалить: он указан в инструкции № ' || ifnull(l.loadInst_number, '') || '.')
from expLoadInstruction l
where l.shipper_code = @partner_id
order by l.loadInst_number
limit 1;
select raiserror('Партнера нельзя удалить: он указан в поручении № ' || ifnull(o.loadOrder_number, '') || '.')
from expLoadOrder o
where o.shipper_code = @partner_id
order by o.loadOrder_number
limit 1;
delete from refPartner where partner_id = @partner_id;
select 1 as result;
