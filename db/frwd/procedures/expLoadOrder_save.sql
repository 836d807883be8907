select raiserror('Запись не найдена: возможно, её удалил другой пользователь.')
where @loadOrder_id is not null and not exists (select 1 from expLoadOrder where loadOrder_id = @loadOrder_id);
select raiserror('Неизвестный статус поручения.') where @loadOrder_status is not null and @loadOrder_status not in (1, 2, 4, 8, 16);
-- An order ships its own shipper's cargo: the shipper changes only while the
-- order holds no item, whatever another desk's form still shows.
select raiserror('Поручение ' || ifnull(o.loadOrder_number, '') || ' содержит позиции: сменить отправителя нельзя. '
                 || 'Отправитель поручения — ' || ifnull(po.partner_rname, 'не указан') || ', выбран — '
                 || ifnull(pn.partner_rname, 'не указан') || '. Изменение отправителя возможно в "пустом" поручении. '
                 || 'Удалите все позиции!')
from expLoadOrder o
left join refPartner po on po.partner_id = o.shipper_code
left join refPartner pn on pn.partner_id = @shipper_code
where @loadOrder_id is not null and o.loadOrder_id = @loadOrder_id and o.shipper_code is not @shipper_code
  and exists (select 1 from expLoadOrderItem i where i.loadOrder_code = o.loadOrder_id);
-- Bills and underload lists hold only their own vessel call's orders: an order
-- they hold keeps its call.
select raiserror('Поручение ' || ifnull(o.loadOrder_number, '') || ' включено в коносамент ' || ifnull(b.bllNumber, '')
                 || ': сменить судозаход нельзя. Судозаход коносамента — ' || case when vb.arrival_id is null then 'не указан'
                      else ifnull(vb.vehicle_ename, '') || ifnull(' от ' || strftime('%d.%m.%Y', vb.arive_date), '') end
                 || ', выбран — ' || case when vn.arrival_id is null then 'не указан'
                      else ifnull(vn.vehicle_ename, '') || ifnull(' от ' || strftime('%d.%m.%Y', vn.arive_date), '') end || '.')
from expLoadOrder o
join expLoadOrderItem i on i.loadOrder_code = o.loadOrder_id
join expBll2loItem l on l.loItem_code = i.loItem_id
join expBillOfLading b on b.bll_id = l.bll_code
left join dspVesselArrival vb on vb.arrival_id = b.arrival_code
left join dspVesselArrival vn on vn.arrival_id = @arrival_code
where @loadOrder_id is not null and o.loadOrder_id = @loadOrder_id and o.arrival_code is not @arrival_code
  and b.arrival_code is not @arrival_code;
select raiserror('Поручение ' || ifnull(o.loadOrder_number, '') || ' включено в справку о недогрузе '
                 || ifnull(u.underloadList_number, '') || ': сменить судозаход нельзя. Судозаход справки — '
                 || case when vu.arrival_id is null then 'не указан'
                      else ifnull(vu.vehicle_ename, '') || ifnull(' от ' || strftime('%d.%m.%Y', vu.arive_date), '') end || ', выбран — ' || case when vn.arrival_id is null then 'не указан'
                      else ifnull(vn.vehicle_ename, '') || ifnull(' от ' || strftime('%d.%m.%Y', vn.arive_date), '') end || '.')
from expLoadOrder o
join expLoadOrderItem i on i.loadOrder_code = o.loadOrder_id
join expUnderloadListItem l on l.loItem_code = i.loItem_id
join expUnderloadList u on u.underloadList_id = l.underloadList_code
left join dspVesselArrival vu on vu.arrival_id = u.arrival_code
left join dspVesselArrival vn on vn.arrival_id = @arrival_code
where @loadOrder_id is not null and o.loadOrder_id = @loadOrder_id and o.arrival_code is not @arrival_code
  and u.arrival_code is not @arrival_code;
insert into expLoadOrder (arrival_code, loadInst_code, frwdAgr_code, stvdAgr_code, shipper_code, loadOrder_number, loadOrder_date, loadOrder_status, inCstmNumber, cstmShipper, cstmConsignee, cstmCargoDescr, cargoTNVEDcodes, cstmDepatment, bllShipper, bllConsignee, bllGoodsDescr, bllNotifyAddress, vesselLot, deliveryTerm_code, deliveryPlace, loadPort_descr, dischargePort_code, dischargePort_descr, intermedPort_code, cstmRemark1, cstmRemark2, stvdRemark1, stvdRemark2, loConfigName)
select @arrival_code, @loadInst_code, @frwdAgr_code, @stvdAgr_code, @shipper_code, @loadOrder_number, @loadOrder_date, @loadOrder_status, @inCstmNumber, @cstmShipper, @cstmConsignee, @cstmCargoDescr, @cargoTNVEDcodes, @cstmDepatment, @bllShipper, @bllConsignee, @bllGoodsDescr, @bllNotifyAddress, @vesselLot, @deliveryTerm_code, @deliveryPlace, @loadPort_descr, @dischargePort_code, @dischargePort_descr, @intermedPort_code, @cstmRemark1, @cstmRemark2, @stvdRemark1, @stvdRemark2, @loConfigName
where @loadOrder_id is null;
update expLoadOrder set arrival_code = @arrival_code, loadInst_code = @loadInst_code, frwdAgr_code = @frwdAgr_code, stvdAgr_code = @stvdAgr_code, shipper_code = @shipper_code, loadOrder_number = @loadOrder_number, loadOrder_date = @loadOrder_date, loadOrder_status = @loadOrder_status, inCstmNumber = @inCstmNumber, cstmShipper = @cstmShipper, cstmConsignee = @cstmConsignee, cstmCargoDescr = @cstmCargoDescr, cargoTNVEDcodes = @cargoTNVEDcodes, cstmDepatment = @cstmDepatment, bllShipper = @bllShipper, bllConsignee = @bllConsignee, bllGoodsDescr = @bllGoodsDescr, bllNotifyAddress = @bllNotifyAddress, vesselLot = @vesselLot, deliveryTerm_code = @deliveryTerm_code, deliveryPlace = @deliveryPlace, loadPort_descr = @loadPort_descr, dischargePort_code = @dischargePort_code, dischargePort_descr = @dischargePort_descr, intermedPort_code = @intermedPort_code, cstmRemark1 = @cstmRemark1, cstmRemark2 = @cstmRemark2, stvdRemark1 = @stvdRemark1, stvdRemark2 = @stvdRemark2, loConfigName = @loConfigName
where loadOrder_id = @loadOrder_id;
select 1 as result, ifnull(@loadOrder_id, last_insert_rowid()) as loadOrder_id;
-- Inserts a load order when its key is null, otherwise updates it; answers one
-- row: a non-zero result and the key. The shipper of an order that holds items
-- stays as it is, and so does the vessel call of an order that bills or
-- underload lists hold.
-- @param @loadOrder_id int
-- @param @arrival_code int
-- @param @loadInst_code int
-- @param @frwdAgr_code int
-- @param @stvdAgr_code int
-- @param @shipper_code int
-- @param @loadOrder_number nvarchar(10)
-- @param @loadOrder_date datetime
-- @param @loadOrder_status int
-- @param @inCstmNumber nvarchar(30)
-- @param @cstmShipper ntext
-- @param @cstmConsignee ntext
-- @param @cstmCargoDescr ntext
-- @param @cargoTNVEDcodes nvarchar(255)
-- @param @cstmDepatment nvarchar(255)
-- @param @bllShipper ntext
-- @param @bllConsignee ntext
-- @param @bllGoodsDescr ntext
-- @param @bllNotifyAddress ntext
-- @param @vesselLot nvarchar(100)
-- @param @deliveryTerm_code nchar(3)
-- @param @deliveryPlace nvarchar(100)
-- @param @loadPort_descr nvarchar(255)
-- @param @dischargePort_code int
-- @param @dischargePort_descr nvarchar(255)
-- @param @intermedPort_code int
-- @param @cstmRemark1 ntext
-- @param @cstmRemark2 ntext
-- @param @stvdRemark1 ntext
-- @param @stvdRemark2 ntext
-- @param @loConfigName nvarchar(60)
-- @resultset
-- @column result int not null
-- @column loadOrder_id int
