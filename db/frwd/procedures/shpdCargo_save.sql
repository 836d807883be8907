-- Writes one row of a shipment register: a new row when the key is null,
-- otherwise the row of that key, whose user and time of entry are renewed.
-- Answers the row's key.
-- @param @shpdCargo_id int
-- @param @fileName nvarchar(60)
-- @param @fileRowNN int
-- @param @shYear int
-- @param @shMonth int
-- @param @shipperName nvarchar(60)
-- @param @ID_SHPR nvarchar(38)
-- @param @posNo int
-- @param @trgtRegion nvarchar(30)
-- @param @carrierType nchar(1)
-- @param @carrierNumber nvarchar(30)
-- @param @carrierOwn nvarchar(30)
-- @param @containerN nvarchar(30)
-- @param @containerT nvarchar(5)
-- @param @waybillNumber nvarchar(30)
-- @param @waybillDate datetime
-- @param @shippingPlace nvarchar(60)
-- @param @gu12doc_number nvarchar(60)
-- @param @ariveDate datetime
-- @param @cstmDocNumber nvarchar(23)
-- @param @cstmDocType_code nvarchar(3)
-- @param @trader_rname nvarchar(255)
-- @param @consignee_rname nvarchar(255)
-- @param @destCountry_rname nvarchar(255)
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
-- @param @cargoDescr nvarchar(255)
-- @param @ETSNG nvarchar(10)
-- @param @wghtGr decimal(12,3)
-- @param @wghtNt decimal(12,3)
-- @param @pktCnt int
-- @param @pkgCnt int
-- @param @ttlLng decimal(12,3)
-- @param @ttlVlm decimal(12,3)
-- @param @packet_rname nvarchar(30)
-- @param @package_rname nvarchar(30)
-- @param @markingFactory nvarchar(60)
-- @param @markingClient nvarchar(60)
-- @param @markingBarCode nvarchar(60)
-- @param @markingOnBoard nvarchar(60)
-- @param @maikingPlace nvarchar(60)
-- @param @maikingPart nvarchar(60)
-- @param @cargoStandart nvarchar(60)
-- @param @cargoQuality nvarchar(60)
-- @param @cargoMark nvarchar(60)
-- @param @tareWeight decimal(12,3)
-- @param @refuseWeight decimal(12,3)
-- @param @refusePercent decimal(4,2)
-- @param @waybillWeight decimal(12,3)
-- @param @cargoSizeT1 nvarchar(60)
-- @param @cargoSizeT2 nvarchar(60)
-- @param @cargoSizeW1 nvarchar(60)
-- @param @cargoSizeW2 nvarchar(60)
-- @param @cargoSizeL1 nvarchar(60)
-- @param @cargoSizeL2 nvarchar(60)
-- @param @cargoSizeS nvarchar(60)
-- @param @remark nvarchar(255)
-- @param @remark2 nvarchar(255)
-- @param @damageDescr ntext
-- @resultset
-- @column result int not null
-- @column shpdCargo_id int
select raiserror('Строка реестра отгрузки не найдена: возможно, её удалил другой пользователь.')
where @shpdCargo_id is not null and not exists (select 1 from shpdCargo where shpdCargo_id = @shpdCargo_id);
insert into shpdCargo (entryUser, entryDate, fileName, fileRowNN, shYear, shMonth, shipperName, ID_SHPR, posNo, trgtRegion, carrierType, carrierNumber, carrierOwn, containerN, containerT, waybillNumber, waybillDate, shippingPlace, gu12doc_number, ariveDate, cstmDocNumber, cstmDocType_code, trader_rname, consignee_rname, destCountry_rname, contractNo, contractAppendix, specificationNo, orderNo, orderDate, orderRow, certificateNo, certificateDate, certificateRow, deliveryNo, deliveryRow, deliveryTerm_code, deliveryPlace, deliveryLot, cargoDescr, ETSNG, wghtGr, wghtNt, pktCnt, pkgCnt, ttlLng, ttlVlm, packet_rname, package_rname, markingFactory, markingClient, markingBarCode, markingOnBoard, maikingPlace, maikingPart, cargoStandart, cargoQuality, cargoMark, tareWeight, refuseWeight, refusePercent, waybillWeight, cargoSizeT1, cargoSizeT2, cargoSizeW1, cargoSizeW2, cargoSizeL1, cargoSizeL2, cargoSizeS, remark, remark2, damageDescr)
select suser_sname(), getdate(), @fileName, @fileRowNN, @shYear, @shMonth, @shipperName, @ID_SHPR, @posNo, @trgtRegion, @carrierType, @carrierNumber, @carrierOwn, @containerN, @containerT, @waybillNumber, @waybillDate, @shippingPlace, @gu12doc_number, @ariveDate, @cstmDocNumber, @cstmDocType_code, @trader_rname, @consignee_rname, @destCountry_rname, @contractNo, @contractAppendix, @specificationNo, @orderNo, @orderDate, @orderRow, @certificateNo, @certificateDate, @certificateRow, @deliveryNo, @deliveryRow, @deliveryTerm_code, @deliveryPlace, @deliveryLot, @cargoDescr, @ETSNG, @wghtGr, @wghtNt, @pktCnt, @pkgCnt, @ttlLng, @ttlVlm, @packet_rname, @package_rname, @markingFactory, @markingClient, @markingBarCode, @markingOnBoard, @maikingPlace, @maikingPart, @cargoStandart, @cargoQuality, @cargoMark, @tareWeight, @refuseWeight, @refusePercent, @waybillWeight, @cargoSizeT1, @cargoSizeT2, @cargoSizeW1, @cargoSizeW2, @cargoSizeL1, @cargoSizeL2, @cargoSizeS, @remark, @remark2, @damageDescr
where @shpdCargo_id is null;
update shpdCargo set entryUser = suser_sname(), entryDate = getdate(), fileName = @fileName, fileRowNN = @fileRowNN, shYear = @shYear, shMonth = @shMonth, shipperName = @shipperName, ID_SHPR = @ID_SHPR, posNo = @posNo, trgtRegion = @trgtRegion, carrierType = @carrierType, carrierNumber = @carrierNumber, carrierOwn = @carrierOwn, containerN = @containerN, containerT = @containerT, waybillNumber = @waybillNumber, waybillDate = @waybillDate, shippingPlace = @shippingPlace, gu12doc_number = @gu12doc_number, ariveDate = @ariveDate, cstmDocNumber = @cstmDocNumber, cstmDocType_code = @cstmDocType_code, trader_rname = @trader_rname, consignee_rname = @consignee_rname, destCountry_rname = @destCountry_rname, contractNo = @contractNo, contractAppendix = @contractAppendix, specificationNo = @specificationNo, orderNo = @orderNo, orderDate = @orderDate, orderRow = @orderRow, certificateNo = @certificateNo, certificateDate = @certificateDate, certificateRow = @certificateRow, deliveryNo = @deliveryNo, deliveryRow = @deliveryRow, deliveryTerm_code = @deliveryTerm_code, deliveryPlace = @deliveryPlace, deliveryLot = @deliveryLot, cargoDescr = @cargoDescr, ETSNG = @ETSNG, wghtGr = @wghtGr, wghtNt = @wghtNt, pktCnt = @pktCnt, pkgCnt = @pkgCnt, ttlLng = @ttlLng, ttlVlm = @ttlVlm, packet_rname = @packet_rname, package_rname = @package_rname, markingFactory = @markingFactory, markingClient = @markingClient, markingBarCode = @markingBarCode, markingOnBoard = @markingOnBoard, maikingPlace = @maikingPlace, maikingPart = @maikingPart, cargoStandart = @cargoStandart, cargoQuality = @cargoQuality, cargoMark = @cargoMark, tareWeight = @tareWeight, refuseWeight = @refuseWeight, refusePercent = @refusePercent, waybillWeight = @waybillWeight, cargoSizeT1 = @cargoSizeT1, cargoSizeT2 = @cargoSizeT2, cargoSizeW1 = @cargoSizeW1, cargoSizeW2 = @cargoSizeW2, cargoSizeL1 = @cargoSizeL1, cargoSizeL2 = @cargoSizeL2, cargoSizeS = @cargoSizeS, remark = @remark, remark2 = @remark2, damageDescr = @damageDescr
where shpdCargo_id = @shpdCargo_id;
select 1 as result, shpdCargo_id
from shpdCargo
where shpdCargo_id = ifnull(@shpdCargo_id, last_insert_rowid());
