-- The history of a consignment: every receiving-act item whose wagon (1),
-- waybill (2), container (3) or act number (4) is the number given, with the
-- load orders that took it and the vessel call of each; and, for the first
-- three kinds, the shipped-cargo register rows no act has taken yet.
-- @param @qParam nvarchar(255)
-- @param @qMode int
-- @resultset
-- @column recAct_id int
-- @column recAct_number nvarchar(15)
-- @column recAct_date datetime
-- @column waybillNumber nvarchar(30)
-- @column waybillDate datetime
-- @column carrierNumber nvarchar(30)
-- @column raItem_id int
-- @column containerN nvarchar(30)
-- @column ID_SHPR nvarchar(38)
-- @column loadOrder_id int
-- @column loadOrder_number nvarchar(10)
-- @column loadOrder_date datetime
-- @column arrival_id int
-- @column vehicle_ename nvarchar(30)
-- @column arive_date datetime
-- @column sailing_date datetime
-- @column manifest_date datetime
-- @column shipper_code int
-- @column shipper_rsname nvarchar(25)
select ra.recAct_id, ra.recAct_number, ra.recAct_date, ra.waybillNumber, ra.waybillDate, ra.carrierNumber,
       i.raItem_id, i.containerN, i.ID_SHPR,
       lo.loadOrder_id, lo.loadOrder_number, lo.loadOrder_date,
       va.arrival_id, va.vehicle_ename, va.arive_date, va.sailing_date, va.manifest_date,
       ra.shipper_code, sh.partner_rsname as shipper_rsname
from vexpRaItem i
join expRecAct ra on ra.recAct_id = i.recAct_code
left join expLoadOrderItem loi on loi.raItem_code = i.raItem_id
left join expLoadOrder lo on lo.loadOrder_id = loi.loadOrder_code
left join dspVesselArrival va on va.arrival_id = lo.arrival_code
left join refPartner sh on sh.partner_id = ra.shipper_code
where (@qMode = 1 and ra.carrierNumber = @qParam)
   or (@qMode = 2 and ra.waybillNumber = @qParam)
   or (@qMode = 3 and i.containerN = @qParam)
   or (@qMode = 4 and ra.recAct_number = @qParam)
union all
select null, null, null, sc.waybillNumber, sc.waybillDate, sc.carrierNumber,
       null, sc.containerN, sc.ID_SHPR,
       null, null, null,
       null, null, null, null, null,
       null, substr(sc.shipperName, 1, 25)
from shpdCargo sc
where ((@qMode = 1 and sc.carrierNumber = @qParam)
    or (@qMode = 2 and sc.waybillNumber = @qParam)
    or (@qMode = 3 and sc.containerN = @qParam))
  and not exists (select 1 from vexpRaItem x where x.shpdCargo_code = sc.shpdCargo_id)
order by 3, 2, 7, 12;
