-- Inserts the item when its key is null, otherwise updates it; answers one row:
-- 1 and the item's key. No quantity is below zero, and none below what load
-- orders already hold of the item; an item on a load order moves only to an
-- act of that order's shipper.
-- @param @raItem_id int
-- @param @recAct_code int
-- @param @raItem_SN int
-- @param @cargo_code int
-- @param @cargoDescr nvarchar(255)
-- @param @containerN nvarchar(30)
-- @param @containerT nvarchar(5)
-- @param @containerS nvarchar(2)
-- @param @containerF decimal(4,2)
-- @param @contSeal nvarchar(40)
-- @param @contWght decimal(6,2)
-- @param @splace_code int
-- @param @stack nvarchar(10)
-- @param @raiComWghtGr decimal(12,3)
-- @param @raiComWghtNt decimal(12,3)
-- @param @raiComPktCnt int
-- @param @raiComPkgCnt int
-- @param @raiComTtlLng decimal(12,3)
-- @param @raiComTtlVlm decimal(12,3)
-- @param @packet_code int
-- @param @package_code int
-- @param @agrService_code int
-- @param @cstmDeclDoc_code int
-- @param @cstmDeclCargo_code int
-- @param @cstmCargo_code nvarchar(12)
-- @param @cstmRegDoc nvarchar(10)
-- @param @contractNo nvarchar(60)
-- @param @contractAppendix nvarchar(60)
-- @param @specificationNo nvarchar(60)
-- @param @orderNo nvarchar(60)
-- @param @orderDate datetime
-- @param @orderRow nvarchar(60)
-- @param @certificateNo nvarchar(60)
-- @param @certificateDate nvarchar(60)
-- @param @certificateRow nvarchar(60)
-- @param @deliveryNo nvarchar(60)
-- @param @deliveryRow nvarchar(60)
-- @param @deliveryTerm_code nchar(3)
-- @param @deliveryPlace nvarchar(100)
-- @param @deliveryLot nvarchar(60)
-- @param @tareWeight decimal(12,3)
-- @param @waybillWeight decimal(12,3)
-- @param @refuseWeight decimal(12,3)
-- @param @refusePercent decimal(4,2)
-- @param @markingFactory nvarchar(60)
-- @param @markingClient nvarchar(60)
-- @param @markingBarCode nvarchar(60)
-- @param @markingOnBoard nvarchar(60)
-- @param @maikingPlace nvarchar(60)
-- @param @maikingPart nvarchar(60)
-- @param @cargoStandart nvarchar(60)
-- @param @cargoQuality nvarchar(60)
-- @param @cargoMark nvarchar(60)
-- @param @cargoSizeS nvarchar(60)
-- @param @cargoSizeT1 nvarchar(60)
-- @param @cargoSizeT2 nvarchar(60)
-- @param @cargoSizeW1 nvarchar(60)
-- @param @cargoSizeW2 nvarchar(60)
-- @param @cargoSizeL1 nvarchar(60)
-- @param @cargoSizeL2 nvarchar(60)
-- @param @remark nvarchar(255)
-- @param @remark2 nvarchar(255)
-- @param @damageDescr ntext
-- @param @ID_STVDR nvarchar(38)
-- @param @ID_SHPR nvarchar(38)
-- @param @shpdCargo_code int
-- @resultset
-- @column result int not null
-- @column raItem_id int
select raiserror('Поле "вес брутто" не может быть меньше нуля.') where @raiComWghtGr < 0;
select raiserror('Поле "вес нетто" не может быть меньше нуля.') where @raiComWghtNt < 0;
select raiserror('Поле "количество штук" не может быть меньше нуля.') where @raiComPktCnt < 0;
select raiserror('Поле "количество упаковок" не может быть меньше нуля.') where @raiComPkgCnt < 0;
select raiserror('Поле "общая длина" не может быть меньше нуля.') where @raiComTtlLng < 0;
select raiserror('Поле "общий объем" не может быть меньше нуля.') where @raiComTtlVlm < 0;
select raiserror('Приемный акт не найден: возможно, его удалил другой пользователь.')
where not exists (select 1 from expRecAct where recAct_id = @recAct_code);
select raiserror('Грузовая позиция не найдена: возможно, её удалил другой пользователь.')
where @raItem_id is not null and not exists (select 1 from expRaItem where raItem_id = @raItem_id and deleteRowDate is
       null);
-- Cargo on a load order stays its shipper's: the item passes to another act
-- only of the shipper of every order that holds it.
select raiserror('Приемный акт ' || ifnull(a.recAct_number, '') || ', позиция ' || ifnull(r.raItem_SN, '')
                 || ' включена в поручение ' || ifnull(o.loadOrder_number, '') || ': перенести ее в приемный акт '
                 || ifnull(t.recAct_number, '') || ' нельзя. Отправитель поручения — ' || ifnull(po.partner_rname, 'не указан')
                 || ', отправитель приемного акта ' || ifnull(t.recAct_number, '') || ' — '
                 || ifnull(pt.partner_rname, 'не указан') || '.')
from expRaItem r
join expRecAct a on a.recAct_id = r.recAct_code
join expRecAct t on t.recAct_id = @recAct_code
join expLoadOrderItem i on i.raItem_code = r.raItem_id
join expLoadOrder o on o.loadOrder_id = i.loadOrder_code
left join refPartner po on po.partner_id = o.shipper_code
left join refPartner pt on pt.partner_id = t.shipper_code
where @raItem_id is not null and r.raItem_id = @raItem_id and r.recAct_code <> @recAct_code
  and o.shipper_code is not t.shipper_code
limit 1;
-- Load orders hold part of the item: it may not shrink below that.
select raiserror(msg) from (
select 'Приемный акт ' || ifnull(a.recAct_number, '') || ', позиция ' || ifnull(@raItem_SN, '') || ': ' ||
       case
       when round(ifnull(@raiComWghtGr, 0), 3) < round(t.gr, 3) and ifnull(@raiComWghtGr, 0) < ifnull(r.raiComWghtGr, 0)
       then 'в поручениях уже ' || qv_number(t.gr) || ' кг, указать меньше нельзя.'
       when round(ifnull(@raiComWghtNt, 0), 3) < round(t.nt, 3) and ifnull(@raiComWghtNt, 0) < ifnull(r.raiComWghtNt, 0)
       then 'нетто в поручениях уже ' || qv_number(t.nt) || ' кг, указать меньше нельзя.'
       when round(ifnull(@raiComPktCnt, 0), 3) < round(t.pkt, 3) and ifnull(@raiComPktCnt, 0) < ifnull(r.raiComPktCnt, 0)
       then 'штук в поручениях уже ' || qv_number(t.pkt) || ', указать меньше нельзя.'
       when round(ifnull(@raiComPkgCnt, 0), 3) < round(t.pkg, 3) and ifnull(@raiComPkgCnt, 0) < ifnull(r.raiComPkgCnt, 0)
       then 'упаковок в поручениях уже ' || qv_number(t.pkg) || ', указать меньше нельзя.'
       when round(ifnull(@raiComTtlLng, 0), 3) < round(t.lng, 3) and ifnull(@raiComTtlLng, 0) < ifnull(r.raiComTtlLng, 0)
       then 'общей длины в поручениях уже ' || qv_number(t.lng) || ' м, указать меньше нельзя.'
       when round(ifnull(@raiComTtlVlm, 0), 3) < round(t.vlm, 3) and ifnull(@raiComTtlVlm, 0) < ifnull(r.raiComTtlVlm, 0)
       then 'общего объема в поручениях уже ' || qv_number(t.vlm) || ' м³, указать меньше нельзя.'
       end as msg
from expRaItem r
join expRecAct a on a.recAct_id = r.recAct_code
join (select ifnull(sum(wghtGr), 0) as gr, ifnull(sum(wghtNt), 0) as nt, ifnull(sum(pktCnt), 0) as pkt,
             ifnull(sum(pkgCnt), 0) as pkg, ifnull(sum(ttlLng), 0) as lng, ifnull(sum(ttlVlm), 0) as vlm
      from vexpRaItemGiven where raItem_code = @raItem_id) t
where r.raItem_id = @raItem_id)
where @raItem_id is not null and msg is not null;
insert into expRaItem (recAct_code, raItem_SN, cargo_code, cargoDescr, containerN, containerT, containerS, containerF,
       contSeal, contWght, splace_code, stack, raiComWghtGr, raiComWghtNt, raiComPktCnt, raiComPkgCnt, raiComTtlLng,
       raiComTtlVlm, packet_code, package_code, agrService_code, cstmDeclDoc_code, cstmDeclCargo_code, cstmCargo_code,
       cstmRegDoc, contractNo, contractAppendix, specificationNo, orderNo, orderDate, orderRow, certificateNo,
       certificateDate, certificateRow, deliveryNo, deliveryRow, deliveryTerm_code, deliveryPlace, deliveryLot,
       tareWeight, waybillWeight, refuseWeight, refusePercent, markingFactory, markingClient, markingBarCode,
       markingOnBoard, maikingPlace, maikingPart, cargoStandart, cargoQuality, cargoMark, cargoSizeS, cargoSizeT1,
       cargoSizeT2, cargoSizeW1, cargoSizeW2, cargoSizeL1, cargoSizeL2, remark, remark2, damageDescr, ID_STVDR,
       ID_SHPR, shpdCargo_code, latestEntryUser, latestEntryDate)
select @recAct_code, @raItem_SN, @cargo_code, @cargoDescr, @containerN, @containerT, @containerS, @containerF,
       @contSeal, @contWght, @splace_code, @stack, @raiComWghtGr, @raiComWghtNt, @raiComPktCnt, @raiComPkgCnt,
       @raiComTtlLng, @raiComTtlVlm, @packet_code, @package_code, @agrService_code, @cstmDeclDoc_code,
       @cstmDeclCargo_code, @cstmCargo_code, @cstmRegDoc, @contractNo, @contractAppendix, @specificationNo, @orderNo,
       @orderDate, @orderRow, @certificateNo, @certificateDate, @certificateRow, @deliveryNo, @deliveryRow,
       @deliveryTerm_code, @deliveryPlace, @deliveryLot, @tareWeight, @waybillWeight, @refuseWeight, @refusePercent,
       @markingFactory, @markingClient, @markingBarCode, @markingOnBoard, @maikingPlace, @maikingPart, @cargoStandart,
       @cargoQuality, @cargoMark, @cargoSizeS, @cargoSizeT1, @cargoSizeT2, @cargoSizeW1, @cargoSizeW2, @cargoSizeL1,
       @cargoSizeL2, @remark, @remark2, @damageDescr, @ID_STVDR, @ID_SHPR, @shpdCargo_code, suser_sname(), getdate()
where @raItem_id is null;
update expRaItem set recAct_code = @recAct_code, raItem_SN = @raItem_SN, cargo_code = @cargo_code, cargoDescr =
       @cargoDescr, containerN = @containerN, containerT = @containerT, containerS = @containerS, containerF =
       @containerF, contSeal = @contSeal, contWght = @contWght, splace_code = @splace_code, stack = @stack,
       raiComWghtGr = @raiComWghtGr, raiComWghtNt = @raiComWghtNt, raiComPktCnt = @raiComPktCnt, raiComPkgCnt =
       @raiComPkgCnt, raiComTtlLng = @raiComTtlLng, raiComTtlVlm = @raiComTtlVlm, packet_code = @packet_code,
       package_code = @package_code, agrService_code = @agrService_code, cstmDeclDoc_code = @cstmDeclDoc_code,
       cstmDeclCargo_code = @cstmDeclCargo_code, cstmCargo_code = @cstmCargo_code, cstmRegDoc = @cstmRegDoc,
       contractNo = @contractNo, contractAppendix = @contractAppendix, specificationNo = @specificationNo, orderNo =
       @orderNo, orderDate = @orderDate, orderRow = @orderRow, certificateNo = @certificateNo, certificateDate =
       @certificateDate, certificateRow = @certificateRow, deliveryNo = @deliveryNo, deliveryRow = @deliveryRow,
       deliveryTerm_code = @deliveryTerm_code, deliveryPlace = @deliveryPlace, deliveryLot = @deliveryLot, tareWeight
       = @tareWeight, waybillWeight = @waybillWeight, refuseWeight = @refuseWeight, refusePercent = @refusePercent,
       markingFactory = @markingFactory, markingClient = @markingClient, markingBarCode = @markingBarCode,
       markingOnBoard = @markingOnBoard, maikingPlace = @maikingPlace, maikingPart = @maikingPart, cargoStandart =
       @cargoStandart, cargoQuality = @cargoQuality, cargoMark = @cargoMark, cargoSizeS = @cargoSizeS, cargoSizeT1 =
       @cargoSizeT1, cargoSizeT2 = @cargoSizeT2, cargoSizeW1 = @cargoSizeW1, cargoSizeW2 = @cargoSizeW2, cargoSizeL1 =
       @cargoSizeL1, cargoSizeL2 = @cargoSizeL2, remark = @remark, remark2 = @remark2, damageDescr = @damageDescr,
       ID_STVDR = @ID_STVDR, ID_SHPR = @ID_SHPR, shpdCargo_code = @shpdCargo_code, latestEntryUser = suser_sname(),
       latestEntryDate = getdate()
where raItem_id = @raItem_id;
select 1 as result, ifnull(@raItem_id, last_insert_rowid()) as raItem_id;
