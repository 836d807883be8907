-- Inserts the act when its key is null, otherwise updates it; answers one row:
-- 1 and the act's key.
-- @param @recAct_id int
-- @param @recAct_number nvarchar(15)
-- @param @recAct_date datetime
-- @param @storage_code int
-- @param @agreement_code int
-- @param @carrierType nchar(1)
-- @param @carrierNumber nvarchar(30)
-- @param @waybillNumber nvarchar(30)
-- @param @waybillDate datetime
-- @param @waybillDirectDate datetime
-- @param @gu12doc_code int
-- @param @shippingPlace_code int
-- @param @shipper_code int
-- @param @trader_code int
-- @param @consignee_rname nvarchar(255)
-- @param @destCountry_a2code char(2)
-- @param @remark nvarchar(255)
-- @param @remarkSpecial nvarchar(255)
-- @param @colConfigName nvarchar(100)
-- @param @EID_STVDR nvarchar(38)
-- @resultset
-- @column result int not null
-- @column recAct_id int
select raiserror('Приемный акт не найден: возможно, его удалил другой пользователь.')
where @recAct_id is not null and not exists (select 1 from expRecAct where recAct_id = @recAct_id);
-- The act's cargo on a load order belongs to that order's shipper: the act
-- cannot pass to another one while such an order holds an item.
select raiserror('Приемный акт ' || ifnull(a.recAct_number, '') || ': позиция ' || ifnull(r.raItem_SN, '')
                 || ' включена в поручение ' || ifnull(o.loadOrder_number, '')
                 || case when o.shipper_code is null then ' без отправителя' else ' отправителя ' || ifnull(p.partner_rname, '') end
                 || ', сменить отправителя акта нельзя.')
from expRaItem r
join expRecAct a on a.recAct_id = r.recAct_code
join expLoadOrderItem i on i.raItem_code = r.raItem_id
join expLoadOrder o on o.loadOrder_id = i.loadOrder_code
left join refPartner p on p.partner_id = o.shipper_code
where @recAct_id is not null and r.recAct_code = @recAct_id and r.deleteRowDate is null
  and o.shipper_code is not @shipper_code
  and a.shipper_code is not @shipper_code
limit 1;
insert into expRecAct (recAct_number, recAct_date, storage_code, agreement_code, carrierType, carrierNumber,
                       waybillNumber, waybillDate, waybillDirectDate, gu12doc_code, shippingPlace_code, shipper_code,
                       trader_code, consignee_rname, destCountry_a2code, remark, remarkSpecial, colConfigName,
                       EID_STVDR, createRowUser, createRowDate, latestEntryUser, latestEntryDate)
select @recAct_number, @recAct_date, @storage_code, @agreement_code, @carrierType, @carrierNumber, @waybillNumber,
       @waybillDate, @waybillDirectDate, @gu12doc_code, @shippingPlace_code, @shipper_code, @trader_code,
       @consignee_rname, @destCountry_a2code, @remark, @remarkSpecial, @colConfigName, @EID_STVDR,
       suser_sname(), getdate(), suser_sname(), getdate()
where @recAct_id is null;
update expRecAct set recAct_number = @recAct_number, recAct_date = @recAct_date, storage_code = @storage_code,
       agreement_code = @agreement_code, carrierType = @carrierType, carrierNumber = @carrierNumber,
       waybillNumber = @waybillNumber, waybillDate = @waybillDate, waybillDirectDate = @waybillDirectDate,
       gu12doc_code = @gu12doc_code, shippingPlace_code = @shippingPlace_code, shipper_code = @shipper_code,
       trader_code = @trader_code, consignee_rname = @consignee_rname, destCountry_a2code = @destCountry_a2code,
       remark = @remark, remarkSpecial = @remarkSpecial, colConfigName = @colConfigName, EID_STVDR = @EID_STVDR,
       latestEntryUser = suser_sname(), latestEntryDate = getdate()
where recAct_id = @recAct_id;
select 1 as result, ifnull(@recAct_id, last_insert_rowid()) as recAct_id;
